// What the live views (the point-cloud view and the capture-area set-up view) take from the
// local service's subscribers every frame: the newest object frame, kept whole and shared so a
// page can tell a new frame from the one it counted last by identity, and the game times of the
// point-cloud messages of the last second, whose count is the stream's frame rate. Main thread
// only; the subscribers fill their queues on their own threads.
#pragma once

#include <deque>
#include <memory>

#include "app/tracking/ServiceHost.h"
#include "app/tracking/proto/objs_frame.pb.h"

namespace appweave::LiveFrameIntake {

// The newest object frame queued by the host's object subscriber; null when it has none (or no
// new frame arrived since the last call).
std::shared_ptr<const link::ObjsFrame> TakeNewestObjects(ServiceHost& host);

// Adds now to times (oldest first) and drops the times more than one second before it.
void NotePointFrame(std::deque<float>& times, float now);

// Whether frame is present and holds at least one tracked object.
bool HoldsObjects(const link::ObjsFrame* frame);

}  // namespace appweave::LiveFrameIntake
