// The page's OpenGL, on WebGL 1. The matrix calls are the matrix stacks'
// (matrix_stacks.cpp); glBegin/glEnd gather the vertices of a primitive
// with the colour current at each and draw them in one go, each quad as two
// triangles, through a shader that applies the two matrices as the
// fixed-function pipeline does. WebGL is reached through emscripten's
// emscripten_gl* names, which leave glClear and glClearColor to this file.
// What differs from a desktop OpenGL:
// - Quads are the one primitive the program draws, and the only one drawn
//   here, at most 64 in one glBegin/glEnd: another primitive, or more quads,
//   stops the program with a message on the browser's console.
// - Where the shaders do not compile or link, their log goes to the console
//   and nothing is drawn (glut.cpp then stops the program, as where the
//   browser gives no WebGL at all).
// - Nothing is drawn while the browser has taken the context away; the
//   calls that draw come back at once.
#include <GL/gl.h>

#include "matrix_stacks.h"
#include "page_drawing.h"

#include <emscripten/console.h>
#include <emscripten/html5.h>
#include <webgl/webgl1.h>

#include <cstddef>
#include <cstdlib>

namespace {

struct Vertex {
    GLfloat x, y;
    GLubyte colour[4];
};

// A quad's four corners, as given, and the two triangles drawn for it.
constexpr int cornersPerQuad = 4;
constexpr int quadTriangles[] = {0, 1, 2, 0, 2, 3};
constexpr int verticesPerQuad = sizeof quadTriangles / sizeof quadTriangles[0];
// The most quads one glBegin/glEnd pair draws.
constexpr int quadsPerPrimitive = 64;

GLfloat clearColour[4] = {0, 0, 0, 0};
GLubyte currentColour[4] = {255, 255, 255, 255};
bool insidePrimitive = false;
int corners = 0;
Vertex quadCorners[cornersPerQuad];
Vertex triangles[quadsPerPrimitive * verticesPerQuad];
int triangleVertices = 0;

// The WebGL objects, made afresh for each context (a restored one is empty).
GLuint program = 0;
GLuint vertexBuffer = 0;
GLint projectionUniform = -1;
GLint modelViewUniform = -1;
bool prepared = false;  // the current context's shaders compiled and linked
constexpr GLuint positionAttribute = 0;
constexpr GLuint colourAttribute = 1;

constexpr const char* vertexShader = R"(
attribute vec4 position;
attribute vec4 colour;
uniform mat4 projection;
uniform mat4 modelView;
varying vec4 shade;
void main() {
    gl_Position = projection * (modelView * position);
    shade = colour;
})";

constexpr const char* fragmentShader = R"(
precision mediump float;
varying vec4 shade;
void main() {
    gl_FragColor = shade;
})";

// What the program never asks for stops it, saying what it was.
[[noreturn]] void refuse(const char* what)
{
    emscripten_console_error(what);
    std::abort();
}

// Says on the console why drawing cannot be prepared, with WebGL's log.
void reportFailure(const char* what, GLuint object, void (*getLog)(GLuint, GLsizei, GLsizei*, GLchar*))
{
    GLchar log[1024] = "";
    getLog(object, sizeof log, nullptr, log);
    emscripten_console_error(what);
    if (log[0] != '\0') {
        emscripten_console_error(log);
    }
}

bool compiledInto(GLuint into, GLenum type, const char* source)
{
    const GLuint shader = emscripten_glCreateShader(type);
    emscripten_glShaderSource(shader, 1, &source, nullptr);
    emscripten_glCompileShader(shader);
    emscripten_glAttachShader(into, shader);
    GLint compiled = GL_FALSE;
    emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_FALSE) {
        reportFailure(type == GL_VERTEX_SHADER ? "The page cannot draw: its vertex shader does not compile."
                                               : "The page cannot draw: its fragment shader does not compile.",
                      shader, emscripten_glGetShaderInfoLog);
    }
    return compiled != GL_FALSE;
}

// Drawing reaches the window: it is prepared, and the browser has not taken
// the context away since.
bool drawable()
{
    return prepared && !emscripten_is_webgl_context_lost(emscripten_webgl_get_current_context());
}

}  // namespace

bool prepareDrawing()
{
    program = emscripten_glCreateProgram();
    const bool vertexCompiled = compiledInto(program, GL_VERTEX_SHADER, vertexShader);
    const bool fragmentCompiled = compiledInto(program, GL_FRAGMENT_SHADER, fragmentShader);
    emscripten_glBindAttribLocation(program, positionAttribute, "position");
    emscripten_glBindAttribLocation(program, colourAttribute, "colour");
    emscripten_glLinkProgram(program);
    GLint linked = GL_FALSE;
    emscripten_glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_FALSE) {
        reportFailure("The page cannot draw: its shaders do not link.", program, emscripten_glGetProgramInfoLog);
    }
    prepared = vertexCompiled && fragmentCompiled && linked != GL_FALSE;
    if (!prepared) {
        return false;
    }
    emscripten_glUseProgram(program);
    projectionUniform = emscripten_glGetUniformLocation(program, "projection");
    modelViewUniform = emscripten_glGetUniformLocation(program, "modelView");

    emscripten_glGenBuffers(1, &vertexBuffer);
    emscripten_glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    emscripten_glEnableVertexAttribArray(positionAttribute);
    emscripten_glVertexAttribPointer(positionAttribute, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                                     reinterpret_cast<const void*>(offsetof(Vertex, x)));
    emscripten_glEnableVertexAttribArray(colourAttribute);
    emscripten_glVertexAttribPointer(colourAttribute, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                                     reinterpret_cast<const void*>(offsetof(Vertex, colour)));

    emscripten_glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    return true;
}

void glClearColor(GLclampf red, GLclampf green, GLclampf blue, GLclampf alpha)
{
    clearColour[0] = red;
    clearColour[1] = green;
    clearColour[2] = blue;
    clearColour[3] = alpha;
    if (drawable()) {
        emscripten_glClearColor(red, green, blue, alpha);
    }
}

void glClear(GLbitfield mask)
{
    if (drawable()) {
        emscripten_glClear(mask);
    }
}

void glMatrixMode(GLenum mode)
{
    selectMatrixStack(mode);
}

void glLoadIdentity()
{
    loadIdentityMatrix();
}

void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar)
{
    multiplyOrtho(left, right, bottom, top, zNear, zFar);
}

void glPushMatrix()
{
    pushMatrix();
}

void glPopMatrix()
{
    popMatrix();
}

void glScalef(GLfloat x, GLfloat y, GLfloat z)
{
    multiplyScale(x, y, z);
}

void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z)
{
    multiplyRotation(angle, x, y, z);
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z)
{
    multiplyTranslation(x, y, z);
}

void glBegin(GLenum mode)
{
    if (mode != GL_QUADS) {
        refuse("The page's OpenGL draws no primitive but GL_QUADS.");
    }
    insidePrimitive = true;
    corners = 0;
    triangleVertices = 0;
}

void glColor3ub(GLubyte red, GLubyte green, GLubyte blue)
{
    currentColour[0] = red;
    currentColour[1] = green;
    currentColour[2] = blue;
    currentColour[3] = 255;
}

void glVertex2f(GLfloat x, GLfloat y)
{
    if (!insidePrimitive) {
        refuse("The page's OpenGL takes no glVertex2f outside glBegin/glEnd.");
    }
    if (triangleVertices == quadsPerPrimitive * verticesPerQuad) {
        refuse("The page's OpenGL draws at most 64 quads in one glBegin/glEnd.");
    }
    quadCorners[corners++] = {x, y, {currentColour[0], currentColour[1], currentColour[2], currentColour[3]}};
    if (corners == cornersPerQuad) {
        for (const int corner : quadTriangles) {
            triangles[triangleVertices++] = quadCorners[corner];
        }
        corners = 0;
    }
}

void glEnd()
{
    insidePrimitive = false;
    if (triangleVertices == 0 || !drawable()) {
        return;
    }
    emscripten_glUniformMatrix4fv(projectionUniform, 1, GL_FALSE, topMatrix(projectionStack));
    emscripten_glUniformMatrix4fv(modelViewUniform, 1, GL_FALSE, topMatrix(modelViewStack));
    emscripten_glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(triangleVertices * sizeof(Vertex)), triangles,
                            GL_STREAM_DRAW);
    emscripten_glDrawArrays(GL_TRIANGLES, 0, triangleVertices);
}
