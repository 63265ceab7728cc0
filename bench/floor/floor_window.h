// The floor window: the calculator window's make-up, built from its tables, with no behaviour.
#pragma once

class QDialog;

// Fills `dialog` with the widgets of the calculator window's tables, as the window shows at start.
void buildFloorWindow(QDialog &dialog);
