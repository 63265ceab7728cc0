// The floor window: the calculator window's widgets, sizes and title, with no behaviour.
#pragma once

class QDialog;

// Fills `dialog` with the widgets of the calculator window, at about their places, as the window shows at start.
void buildFloorWindow(QDialog &dialog);
