// The order in which assistive tools hear of a text box gaining the focus and of the changes that come with it.
#pragma once

// Call when a control gains the focus, or a command may move it, before anything changes a box's text or caret. Qt
// tells assistive tools of the new focus only after the focus events, so after what the focus rules and the boxes' own
// focus handling do to texts, carets and selections; a screen reader that hears of those first (Orca moves to a focused
// box on its caret event) takes the box as its focus silently, and then finds nothing new in the focus event. Until Qt
// has told of the new focus, the text, caret and selection news of every box is held back, then passed on in its
// order: the tools hear of the focus first, then of the changes. Seen in Qt 6.4 and 6.8 (QWidget sends its focus
// event to QAccessible after focusInEvent); retest with a newer Qt: tst_orca and tst_accessibility's order of
// news, with these two calls made to do nothing.
void holdTextNewsUntilFocus();

// Passes on what is held now, when no new focus came after all (a command that moved none).
void tellHeldTextNews();
