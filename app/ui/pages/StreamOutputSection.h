// `StreamOutputSection`: the settings block of the live stream in a view: the output format (a
// menu of the formats this platform supports), the destination host and port, the two stream
// options and the three scales of format 1. Every edit goes straight into the application
// settings and is reported as a change event; host, port and format are locked while a stream
// runs. The section keeps no state of its own: its watchers and callbacks hold what they need and
// live with the view's panel. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/pages/PopupLayerService.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::ui::StreamOutputSection {

using OptionAChanged = std::function<void(engine::Toggle&, bool)>;

// Finds the section's elements below root and binds them (InvalidDataError for a missing one).
// showOptionB: whether the second option may be shown; onOptionAChanged applies the first option
// to the settings (the view may ask first). Opening the format menu checks for the remote notice.
void Build(engine::VisualElement& root, const engine::Ref<UiPanelBase>& host,
           const engine::Ref<ContextMenuPanel>& contextMenu, const engine::Ref<PopupLayerService>& popupService,
           bool showOptionB, OptionAChanged onOptionAChanged);

// The formats of the menu, in menu order: the fixed list less what this platform cannot stream.
std::vector<std::int32_t> FormatList();
// The port a format starts with: 11236 for 1, 11237 for 4, 39539 for 5, else 11235.
std::int32_t DefaultPort(std::int32_t format);
// Whether format can carry the second option (formats 0-4, 8 and 9).
bool SupportsOptionB(std::int32_t format);

// The host field's rule: an IPv4 address in its normal form, anything else the default host
// (logged); the result goes to the field and the settings, a change reported.
void ApplyHostRule(engine::TextField& field);
// The port field's rule: 1..65535, anything else 11235 (logged); a change is reported.
void ApplyPortRule(engine::IntegerField& field);
// Sets the format and its default port (also when it is the current one); a change is reported.
void SelectFormat(std::int32_t format);
// Reports (20, 1) with the item and both values when they differ.
void ReportToggleChange(std::string_view name, bool oldValue, bool newValue);
// The format menu: one entry per format, the current one checked.
engine::DropdownMenu BuildFormatMenu();

}  // namespace appweave::ui::StreamOutputSection
