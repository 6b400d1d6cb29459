#pragma once

// The three projection helpers of the OpenGL utility library that the views
// call, written here from their published formulas: the system's utility
// library brings an OpenGL dispatch of its own, which must not sit beside
// the off-screen library's. Same names and arguments as the utility
// library's.
//
// gluPerspective  multiplies the current matrix by the perspective of a
//                 vertical field of view (degrees), an aspect (width /
//                 height) and the near and far planes: f = cot(fovy / 2),
//                 rows (f / aspect, 0, 0, 0), (0, f, 0, 0),
//                 (0, 0, (far + near) / (near - far), 2 far near / (near - far)),
//                 (0, 0, -1, 0). Nothing for a zero aspect, an empty depth
//                 range or a field of view whose half-angle sine is zero.
// gluProject      object coordinates through the model-view and projection
//                 matrices (column-major) to window coordinates:
//                 x = vx + vw (1 + X) / 2, y = vy + vh (1 + Y) / 2,
//                 z = (1 + Z) / 2 of the divided clip coordinates.
// gluUnProject    the inverse: window coordinates back through the inverse
//                 of projection x model-view.
// The last two answer GL_FALSE (and leave the outputs alone) when w is 0 or
// the matrix has no inverse.

#include <GL/gl.h>

extern "C" {

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
GLint gluProject(GLdouble objX, GLdouble objY, GLdouble objZ, const GLdouble* model, const GLdouble* proj,
                 const GLint* view, GLdouble* winX, GLdouble* winY, GLdouble* winZ);
GLint gluUnProject(GLdouble winX, GLdouble winY, GLdouble winZ, const GLdouble* model, const GLdouble* proj,
                   const GLint* view, GLdouble* objX, GLdouble* objY, GLdouble* objZ);
}
