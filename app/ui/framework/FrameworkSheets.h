// The framework's looks as the controls' own sheets: the palette on every document, and the
// sheet of each control on every document that declares it (buttons, fields, sliders, toggles)
// or that the control attaches itself when built in code or shown by a service (row lists,
// choice buttons, the popup layer, the dialog, the page frame's side tabs). A document
// thus names its controls and never has to remember their sheets.
// Idempotent; RegisterFrameworkElements runs it.
#pragma once

namespace appweave {

void RegisterFrameworkSheets();

}  // namespace appweave
