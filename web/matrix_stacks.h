#pragma once

// The fixed-function pipeline's model-view and projection matrix stacks, as
// OpenGL 1.x defines them and as Mesa computes them: single precision,
// column-major, each call multiplied into the top of the current stack on
// the right (so the call made last acts on a vertex first). The page's
// OpenGL and GLU (gl.cpp, glu.cpp) are these and nothing more; nothing here
// knows of WebGL, so the tests compare it natively with Mesa's own.

// The stack each call acts on, by OpenGL's values for GL_MODELVIEW and
// GL_PROJECTION; at the start the model-view stack.
constexpr unsigned modelViewStack = 0x1700;
constexpr unsigned projectionStack = 0x1701;

void selectMatrixStack(unsigned stack);
void loadIdentityMatrix();
// A push beyond the stack's depth, or a pop of its last matrix, is ignored,
// as OpenGL ignores them (with GL_STACK_OVERFLOW or GL_STACK_UNDERFLOW).
void pushMatrix();
void popMatrix();
// Multiplies a column-major matrix into the current one.
void multiplyMatrix(const float factor[16]);
void multiplyOrtho(double left, double right, double bottom, double top, double zNear, double zFar);
void multiplyScale(float x, float y, float z);
void multiplyRotation(float angle, float x, float y, float z);
void multiplyTranslation(float x, float y, float z);
// GLU's perspective: left alone when far - near, the sine of half the field
// of view or the aspect ratio is 0, as GLU leaves it.
void multiplyPerspective(double fovy, double aspect, double zNear, double zFar);

// The top of a stack, column-major.
const float* topMatrix(unsigned stack);
