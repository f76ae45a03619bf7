// The page's GLUT, on the page's canvas, through emscripten's public C API
// (emscripten.h, html5.h, eventloop.h, console.h). What differs from a desktop window, and why:
// - The window is the canvas whose id is "canvas". Its size is in CSS
//   pixels, and on a screen with several device pixels to each it holds one
//   pixel per device pixel, so that the picture is not blurred; the page's
//   style shows it at its size in CSS pixels (or narrower on a narrow
//   screen). The viewport is WebGL's first, the whole canvas, at the lower
//   left, and stays so.
// - A browser may give no WebGL at all (switched off, a blocked driver), or
//   a context whose shaders do not compile or link (gl.cpp says why on the
//   console): glutCreateWindow then stops the program, which leaves the
//   page running for its own script to say so. A context handed back that
//   cannot draw stops the program the same way, its timers cleared.
// - A browser may take the context away at any time and hand it back
//   empty. Nothing is drawn while it is away; the ticks go on. When it comes
//   back the drawing is prepared again and the picture drawn at once, not
//   up to a tick later.
// - The person reading the page may pause the animation, and the browser
//   hides a page in a background tab (from the start, where it was opened in
//   one). While either holds the ticks, no timer runs; when the last hold
//   goes, each timer that was armed is armed again with its whole delay, so
//   the next tick comes one period after play and none is lost or made up.
//   The page's script holds and releases the person's hold through
//   holdTicks(); this file watches the visibility.
// - The program keeps at most eight timers armed at once; a ninth stops it
//   with a message on the browser's console.
// - glutMainLoop returns to the browser's own event loop, leaving the
//   program running there: it never returns to the program, as on the
//   desktop.
// The page's script calls into the program through the two functions
// exported here, holdTicks() and drawsPicture(), and nothing else; the
// program reaches the script only through the trace it prints.
#include <GL/glut.h>

#include "page_drawing.h"

#include <emscripten/console.h>
#include <emscripten/emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>

namespace {

constexpr const char* canvas = "#canvas";

unsigned int displayMode = GLUT_RGB;
int requestedWidth = 300;  // GLUT's default window size
int requestedHeight = 300;
int canvasWidth = 0;
int canvasHeight = 0;
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
bool drawing = false;  // the window is made and draws, unless its context is lost

void (*displayCallback)() = nullptr;
void (*reshapeCallback)(int, int) = nullptr;
bool frameRequested = false;

// The program keeps one timer armed at a time; a few more are room to spare,
// and more than these is a fault.
struct Timer {
    void (*callback)(int);
    int value;
    unsigned int delay;
    long armedAs;  // emscripten's timeout, while it runs
};
constexpr int timerSlots = 8;
Timer timers[timerSlots];

// What holds the ticks, one bit each.
constexpr unsigned personHold = 1;
constexpr unsigned hiddenHold = 2;
unsigned holds = 0;

void fireTimer(void* slot)
{
    Timer& timer = *static_cast<Timer*>(slot);
    void (*const callback)(int) = timer.callback;
    timer.callback = nullptr;
    callback(timer.value);
}

void arm(Timer& timer)
{
    timer.armedAs = emscripten_set_timeout(fireTimer, timer.delay, &timer);
}

void hold(unsigned reason, bool held)
{
    const unsigned before = holds;
    holds = held ? holds | reason : holds & ~reason;
    for (Timer& timer : timers) {
        if (timer.callback == nullptr) {
            continue;
        }
        if (before == 0 && holds != 0) {
            emscripten_clear_timeout(timer.armedAs);
        } else if (before != 0 && holds == 0) {
            arm(timer);
        }
    }
}

// The program stops where its window cannot draw: no timer fires again.
void stop()
{
    drawing = false;
    for (Timer& timer : timers) {
        if (timer.callback != nullptr) {
            emscripten_clear_timeout(timer.armedAs);
            timer.callback = nullptr;
        }
    }
}

// The window draws now: it draws, and the browser has not taken its context away.
bool drawsNow()
{
    return drawing && !emscripten_is_webgl_context_lost(context);
}

EM_BOOL drawRequestedFrame(double /*time*/, void* /*userData*/)
{
    frameRequested = false;
    if (drawsNow() && displayCallback != nullptr) {
        displayCallback();
    }
    return EM_FALSE;
}

EM_BOOL contextTakenAway(int /*eventType*/, const void* /*reserved*/, void* /*userData*/)
{
    return EM_TRUE;  // the browser hands back only a context whose loss was expected
}

EM_BOOL contextHandedBack(int /*eventType*/, const void* /*reserved*/, void* /*userData*/)
{
    emscripten_webgl_make_context_current(context);
    if (!prepareDrawing()) {
        stop();
    } else if (displayCallback != nullptr) {
        displayCallback();
    }
    return EM_TRUE;
}

EM_BOOL visibilityChanged(int /*eventType*/, const EmscriptenVisibilityChangeEvent* event, void* /*userData*/)
{
    hold(hiddenHold, event->hidden);
    return EM_FALSE;
}

}  // namespace

// The person's hold, for the page's script: Module._holdTicks(1) pauses,
// Module._holdTicks(0) plays.
extern "C" EMSCRIPTEN_KEEPALIVE void holdTicks(int held)
{
    hold(personHold, held != 0);
}

// For the page's script, once the program has started and again when the
// browser hands back a context it took: 1 while the program draws (or will
// once a context taken away comes back), 0 once it has stopped because the
// browser gives it no context it can draw in.
extern "C" EMSCRIPTEN_KEEPALIVE int drawsPicture()
{
    return drawing ? 1 : 0;
}

void glutInit(int* /*argc*/, char** /*argv*/)
{
}

void glutInitDisplayMode(unsigned int mode)
{
    displayMode = mode;
}

void glutInitWindowPosition(int /*x*/, int /*y*/)
{
}

void glutInitWindowSize(int width, int height)
{
    requestedWidth = width;
    requestedHeight = height;
}

int glutCreateWindow(const char* /*title*/)
{
    const double ratio = emscripten_get_device_pixel_ratio();
    canvasWidth = static_cast<int>(std::lround(requestedWidth * ratio));
    canvasHeight = static_cast<int>(std::lround(requestedHeight * ratio));
    emscripten_set_canvas_element_size(canvas, canvasWidth, canvasHeight);

    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_FALSE;
    attributes.depth = (displayMode & GLUT_DEPTH) != 0;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.majorVersion = 1;
    context = emscripten_webgl_create_context(canvas, &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS ||
        !prepareDrawing()) {
        emscripten_exit_with_live_runtime();
    }
    drawing = true;
    emscripten_set_webglcontextlost_callback(canvas, nullptr, EM_FALSE, contextTakenAway);
    emscripten_set_webglcontextrestored_callback(canvas, nullptr, EM_FALSE, contextHandedBack);
    return 1;
}

void glutDisplayFunc(void (*callback)())
{
    displayCallback = callback;
}

void glutReshapeFunc(void (*callback)(int, int))
{
    reshapeCallback = callback;
}

void glutTimerFunc(unsigned int milliseconds, void (*callback)(int), int value)
{
    for (Timer& timer : timers) {
        if (timer.callback == nullptr) {
            timer = {callback, value, milliseconds, 0};
            if (holds == 0) {
                arm(timer);
            }
            return;
        }
    }
    emscripten_console_error("The page's GLUT keeps at most eight timers armed at once.");
    std::abort();
}

// Several redisplays before the next frame draw it once.
void glutPostRedisplay()
{
    if (!frameRequested && drawsNow()) {
        frameRequested = true;
        emscripten_request_animation_frame(drawRequestedFrame, nullptr);
    }
}

// The browser shows what was drawn once the frame's callback returns.
void glutSwapBuffers()
{
}

void glutMainLoop()
{
    EmscriptenVisibilityChangeEvent visibility;
    if (emscripten_get_visibility_status(&visibility) == EMSCRIPTEN_RESULT_SUCCESS) {
        hold(hiddenHold, visibility.hidden);
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, visibilityChanged);
    if (reshapeCallback != nullptr) {
        reshapeCallback(canvasWidth, canvasHeight);
    }
    glutPostRedisplay();
    emscripten_exit_with_live_runtime();
}
