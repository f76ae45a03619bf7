#pragma once

// What the page's GLUT (glut.cpp) asks of its OpenGL (gl.cpp), the one way:
// glut.cpp makes the WebGL context and tells gl.cpp when a context needs
// preparing; gl.cpp asks nothing of glut.cpp, and finds out by itself
// whether the current context has been taken away.

// Makes what drawing needs in the current context and sets the state the
// program gave (the clear colour) again: once when the window is made, and
// again when the browser hands back a context it took away, empty. False
// where that context cannot draw (its shaders do not compile or link; the
// log is on the browser's console): nothing is drawn then.
bool prepareDrawing();
