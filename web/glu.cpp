// The page's GLU: the perspective the matrix stacks work out as GLU does.
#include <GL/glu.h>

#include "matrix_stacks.h"

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    multiplyPerspective(fovy, aspect, zNear, zFar);
}
