// Puts the menu bar of a page's document (MenuBar.xml) to work: the bar's panel, the user menu its
// account and about buttons open (in the page's header, hanging from the bar's buttons), the UI
// scale the menu's settings page sets, and the dialog the menu's account button and the bar's
// workspace notice ask through. Every page that shows the menu bar installs it this way, so that
// none of its buttons is left without what it opens. Main thread only.
#pragma once

#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/pages/MenuBarPanel.h"

namespace appweave::ui {

// Adds the menu bar's parts to page's scene object and documents: page's document holds the menu
// bar and page's frame its header. A part already on the object (a UI scale, a dialog) is kept.
engine::Ref<MenuBarPanel> InstallMenuBar(UiPagePanel& page);

}  // namespace appweave::ui
