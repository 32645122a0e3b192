// What the studio controllers use that no other seam declares yet: the telemetry's closing
// notification (raised once, just before the application's closing event is sent) and the
// web-service client on which the account refresh runs. The player (or the telemetry library,
// once installed) raises the notification and sets the client; tests drive both. Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/core/seams/WebClientSeam.h"

namespace appweave {

namespace TelemetryClosing {
// Adds a handler of the closing notification; returns its id.
int Add(std::function<void()> handler);
void Remove(int id);
// Raises the notification: every handler registered now runs once, in registration order; a
// second raise does nothing.
void Raise();
// Forgets every handler and re-arms the notification (a new scene, a test).
void Reset();
}  // namespace TelemetryClosing

namespace StudioServices {
// The web-service client whose account refresh the studio controller runs; null: none.
std::shared_ptr<IWebApiClient>& AccountClient();
}  // namespace StudioServices

}  // namespace appweave
