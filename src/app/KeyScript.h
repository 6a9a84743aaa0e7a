#pragma once

// Unattended runs (the end-to-end tests drive the real program this way):
// with ORBPRO_KEYS set, the program reads keystrokes from its standard input,
// one step a line, and answers each step on its standard output with
// "done <step>" once the step has run and what it set off had time to follow
// (a button pressed by its key clicks a moment later). A step is a key as a
// menu writes it ("Ctrl+E", "Alt+N", "Tab", "Esc", "Return") or "type <text>".
// Keys go to the widget with focus, as the keyboard's do. A step that opens a
// modal window answers once that window has closed; the steps that answer it
// run meanwhile.
void StartKeyScriptFromInput();
