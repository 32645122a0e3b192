#include "app/web/LocalServiceJson.h"

#include <gtest/gtest.h>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

TEST(LocalServiceJsonTest, BodiesHoldTheDataFieldsInOrder) {
  ServiceEndpointC profile;
  profile.Command = "set_profile";
  profile.Count = 3;
  profile.Values = {{1.0f, 2.5f, -3.0f}};
  EXPECT_EQ(LocalServiceJson::Encode(&profile), R"({"command":"set_profile","count":3,"values":[[1.0,2.5,-3.0]]})");
  RecordingServiceEndpoint calibration;
  EXPECT_EQ(LocalServiceJson::Encode(&calibration), R"({"value":1})");
  ServiceEndpointF view;
  view.First = true;
  EXPECT_EQ(LocalServiceJson::Encode(&view), R"({"first":true,"second":false})");

  const auto address = LocalServiceJson::AddressOf(&calibration);
  EXPECT_EQ(address.Port, 8000);
  EXPECT_EQ(address.Route, "/calibration");
  StringListEndpoint names;
  EXPECT_EQ(LocalServiceJson::AddressOf(&names).TimeoutSeconds, 15);
  EXPECT_THROW(LocalServiceJson::AddressOf(static_cast<TransformEndpoint*>(nullptr)), ArgumentMissingError);
}

TEST(LocalServiceJsonTest, RepliesFillNamedFieldsOnlyAndRejectBadValuesWhole) {
  StringListEndpoint names;
  names.Requested = "keep";
  LocalServiceJson::Populate(&names, R"({"reported":"2024-01-02T03:04:05Z","items":["a","b"],"unknown":{}})");
  EXPECT_EQ(names.Requested, "keep");
  EXPECT_EQ(names.Reported, "2024-01-02T03:04:05Z");  // a date-like text stays the text sent
  EXPECT_EQ(names.Items, (std::vector<std::string>{"a", "b"}));

  AreaEndpoint area;
  const auto before = area.Corners;
  // The first member is good, the second is not: nothing is applied.
  for (const char* bad : {R"({"size":1.0,"corners":[[1]]})", R"({"size":1.0,"number":1.5})",
                          R"({"size":1.0,"number":99999999999})", R"({"size":"1"})", "", "{", "null"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(LocalServiceJson::Populate(&area, bad), InvalidDataError);
    EXPECT_FLOAT_EQ(area.Size, 2.5f);
    EXPECT_EQ(area.Corners, before);
  }
  CameraIntrinsicsEndpoint camera;
  LocalServiceJson::Populate(&camera, R"({"first":{"fx":100},"pose":[[1,0,0,4],[0,1,0,5],[0,0,1,6],[0,0,0,1]]})");
  EXPECT_FLOAT_EQ(camera.First.FocalX, 100.0f);
  EXPECT_FLOAT_EQ(camera.First.PrincipalX, 719.5f);
  EXPECT_FLOAT_EQ(camera.PoseRows[2][3], 6.0f);
}

}  // namespace
}  // namespace appweave
