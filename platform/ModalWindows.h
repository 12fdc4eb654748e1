#pragma once

// Closes every open popup and modal window as its Cancel would: a dialog is
// rejected, so a message box answers Cancel (No where it has none), never Yes
// or OK. The innermost goes first. Returns how many were closed; a window that
// refuses to close stays and ends the walk.
int CloseModalWindows();

// Whether a popup or a modal window is open.
bool ModalWindowOpen();
