// Every recording stand-in the studio controller talks to, in one place, wired into a controller
// with Connect (the tests and the benchmark drive the controller through these).
#pragma once

#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/seams/FakeRecordCatalog.h"
#include "app/ui/studio/seams/FakeStudioPanels.h"
#include "app/ui/studio/seams/FakeViewportCamera.h"

namespace appweave {

struct FakeStudioWidgets {
  FakeStudioWidgets(std::int32_t firstRecords, std::int32_t secondRecords)
      : first("body", firstRecords), second("hand_left_", secondRecords) {}

  // The controller's object list, views, record lists, detail panels and diagrams become these.
  void Connect(StudioController& controller) {
    controller.objectList = &objectList;
    controller.mainView = &mainView;
    controller.previewView = &previewView;
    controller.firstList = &first;
    controller.secondList = &second;
    controller.detailPanel1 = &detail1;
    controller.detailPanel2 = &detail2;
    controller.detailPanel3 = &detail3;
    controller.diagrams = {&body, &leftHand, &rightHand};
  }

  FakeStudioObjectList objectList;
  FakeViewportCamera mainView;
  FakeViewportCamera previewView;
  FakeRecordCatalog first;
  FakeRecordCatalog second;
  FakeRecordDetailPanel detail1, detail2, detail3;
  FakeDiagram body, leftHand, rightHand;
};

}  // namespace appweave
