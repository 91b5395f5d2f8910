// The error-box unit: a visible runtime-error report for window-system
// programs, shown in a message box before the text report.
#pragma once

namespace System {

// Shows a message box (text, title); installed by the window system. While
// it is nil no box can be shown and only the text report appears.
using ErrorBoxPresenterFunc = void (*)(const char* text, const char* title);
extern ErrorBoxPresenterFunc ErrorBoxPresenter;

// Unit initialisation: chains ShowErrorBox into the exit procedures.
void InstallErrorBox();

// Exit procedure: shows "Runtime error N at XXXXXXXX ..." titled
// "Quillon RTL" when the program ends with a runtime error and no
// unhandled-exception hook is set; then restores the saved exit procedure.
void ShowErrorBox();

// The box's text for the current termination state (no source position).
void FormatErrorBoxText(char* out, unsigned cap);

}  // namespace System
