// A page of the tests' own on the page's GLUT and OpenGL alone, which
// page_test.cjs opens: it asks the layer for the most it takes (eight
// timers armed at once, 64 quads in one glBegin/glEnd, two redisplays
// before a frame), or, where the page's address names one after its '#',
// for one thing more, which the layer refuses by stopping the program with
// a message on the browser's console. It prints "asking" first and "asked"
// once all is asked, each timer its number as it fires, and each frame
// drawn "drawn"; glutMainLoop never returns.
#include <GL/glut.h>

#include <emscripten/emscripten.h>

#include <cstdio>

namespace {

enum Request { mostItTakes, ninthTimer, otherPrimitive, quad65, vertexOutside };

// The request the address names, or -1 for one this page does not know.
EM_JS(int, requestInAddress, (), {
    return ["", "#ninthTimer", "#otherPrimitive", "#quad65", "#vertexOutside"].indexOf(location.hash);
});

// OpenGL's GL_TRIANGLES, which the page's header leaves out.
constexpr GLenum triangles = 0x0004;

void timerFired(int timer)
{
    std::printf("timer %d\n", timer);
}

void frameDrawn()
{
    std::puts("drawn");
}

}  // namespace

int main(int argc, char** argv)
{
    const int request = requestInAddress();
    if (request < 0) {
        std::puts("no such request");
        return 1;
    }
    glutInit(&argc, argv);
    glutInitWindowSize(64, 64);
    glutCreateWindow("Morvane's page layer at its limits");
    glutDisplayFunc(frameDrawn);
    std::puts("asking");
    const int timers = request == ninthTimer ? 9 : 8;
    for (int timer = 1; timer <= timers; ++timer) {
        glutTimerFunc(50, timerFired, timer);
    }
    glBegin(request == otherPrimitive ? triangles : GL_QUADS);
    const int corners = 4 * (request == quad65 ? 65 : 64);
    for (int corner = 0; corner < corners; ++corner) {
        glVertex2f(static_cast<GLfloat>(corner % 2), static_cast<GLfloat>(corner / 2 % 2));
    }
    glEnd();
    if (request == vertexOutside) {
        glVertex2f(0, 0);
    }
    glutPostRedisplay();
    glutPostRedisplay();
    std::puts("asked");
    glutMainLoop();
    std::puts("glutMainLoop returned");
    return 0;
}
