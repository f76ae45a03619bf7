#pragma once

// The page's GLUT: the calls the program makes, on the page's canvas
// (glut.cpp). As with freeglut, this brings OpenGL and GLU too.
#include <GL/gl.h>
#include <GL/glu.h>

#ifdef __cplusplus
extern "C" {
#endif

#define GLUT_RGB 0
#define GLUT_DOUBLE 2
#define GLUT_DEPTH 16

void glutInit(int* argc, char** argv);
void glutInitDisplayMode(unsigned int mode);
void glutInitWindowPosition(int x, int y);
void glutInitWindowSize(int width, int height);
int glutCreateWindow(const char* title);
void glutDisplayFunc(void (*callback)(void));
void glutReshapeFunc(void (*callback)(int width, int height));
void glutTimerFunc(unsigned int milliseconds, void (*callback)(int value), int value);
void glutPostRedisplay(void);
void glutSwapBuffers(void);
void glutMainLoop(void);

#ifdef __cplusplus
}
#endif
