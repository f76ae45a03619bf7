#pragma once

// What the page's GLUT (glut.cpp) and OpenGL (gl.cpp) tell each other.

// The window has a WebGL context that is not lost: drawing reaches it.
bool windowDrawable();

// Makes what drawing needs in the current context and sets the state the
// program gave (the clear colour) again: once when the window is made, and
// again when the browser hands back a context it took away, empty.
void prepareDrawing();
