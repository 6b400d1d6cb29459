/*
 * Builds a perspective matrix and maps points between object and window space using column-major 4
 * x 4 matrices. Projection runs a point through the model and projection matrices in turn, then
 * divides by w and scales to the viewport. The way back multiplies both matrices into one, inverts
 * it and divides by w at the end. Outputs are written only after the last check has passed.
 */
#include "platform/opengl/GLU.h"

#include <cmath>

namespace {

// r = a b, column-major (element of row i, column j at 4 j + i).
void Multiply(const GLdouble* a, const GLdouble* b, GLdouble* r)
{
    // The result must not share storage with either factor, since entries are stored while both
    // are still being read.
    for (int j = 0; j < 4; ++j)
        for (int i = 0; i < 4; ++i)
        {
            GLdouble sum = 0;
            for (int k = 0; k < 4; ++k)
                sum += a[4 * k + i] * b[4 * j + k];
            r[4 * j + i] = sum;
        }
}

// out = m in, for a column vector.
void Transform(const GLdouble* m, const GLdouble* in, GLdouble* out)
{
    for (int i = 0; i < 4; ++i)
        out[i] = m[i] * in[0] + m[4 + i] * in[1] + m[8 + i] * in[2] + m[12 + i] * in[3];
}

// The inverse by Gauss-Jordan elimination with partial pivoting; false
// for a singular matrix.
bool Invert(const GLdouble* m, GLdouble* inverse)
{
    GLdouble a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
        {
            // The left half takes the matrix by row and column, the right half starts as the
            // identity and becomes the inverse.
            a[i][j] = m[4 * j + i];
            a[i][4 + j] = i == j ? 1 : 0;
        }
    for (int c = 0; c < 4; ++c)
    {
        int pivot = c;
        for (int r = c + 1; r < 4; ++r)
            if (std::fabs(a[r][c]) > std::fabs(a[pivot][c]))
                pivot = r;
        // The largest remaining entry is zero, so the whole column is, and no row swap can help.
        if (a[pivot][c] == 0)
            return false;
        if (pivot != c)
            for (int j = 0; j < 8; ++j)
                std::swap(a[c][j], a[pivot][j]);
        const GLdouble scale = 1 / a[c][c];
        for (int j = 0; j < 8; ++j)
            a[c][j] *= scale;
        for (int r = 0; r < 4; ++r)
        {
            // Rows above the pivot are cleared as well as those below, so no back substitution is
            // needed.
            if (r == c || a[r][c] == 0)
                continue;
            const GLdouble factor = a[r][c];
            for (int j = 0; j < 8; ++j)
                a[r][j] -= factor * a[c][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            inverse[4 * j + i] = a[i][4 + j];
    return true;
}

} // namespace

extern "C" {

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const GLdouble half = fovy / 2 * M_PI / 180;
    const GLdouble depth = zFar - zNear;
    const GLdouble sine = std::sin(half);
    if (depth == 0 || sine == 0 || aspect == 0)
        return;
    const GLdouble f = std::cos(half) / sine;
    GLdouble m[16] = {0};
    // With fovy 90, aspect 2, near 1 and far 3, f is 1, m[0] 0.5, m[10] -2 and m[14] -3; eye z -1
    // then lands on depth -1 and eye z -3 on 1.
    m[0] = f / aspect;
    m[5] = f;
    m[10] = -(zFar + zNear) / depth;
    m[11] = -1;
    m[14] = -2 * zNear * zFar / depth;
    glMultMatrixd(m);
}

GLint gluProject(GLdouble objX, GLdouble objY, GLdouble objZ, const GLdouble* model, const GLdouble* proj,
                 const GLint* view, GLdouble* winX, GLdouble* winY, GLdouble* winZ)
{
    const GLdouble object[4] = {objX, objY, objZ, 1};
    GLdouble eye[4];
    GLdouble clip[4];
    Transform(model, object, eye);
    Transform(proj, eye, clip);
    if (clip[3] == 0)
        return GL_FALSE;
    const GLdouble x = clip[0] / clip[3];
    const GLdouble y = clip[1] / clip[3];
    const GLdouble z = clip[2] / clip[3];
    *winX = view[0] + view[2] * (x + 1) / 2;
    *winY = view[1] + view[3] * (y + 1) / 2;
    *winZ = (z + 1) / 2;
    return GL_TRUE;
}

GLint gluUnProject(GLdouble winX, GLdouble winY, GLdouble winZ, const GLdouble* model, const GLdouble* proj,
                   const GLint* view, GLdouble* objX, GLdouble* objY, GLdouble* objZ)
{
    GLdouble product[16];
    GLdouble inverse[16];
    // Projection stands on the left because the model matrix acts on the point first.
    Multiply(proj, model, product);
    if (!Invert(product, inverse) || view[2] == 0 || view[3] == 0)
        return GL_FALSE;
    // In a viewport 200 wide starting at 0, winX 150 gives 0.5.
    const GLdouble normalised[4] = {(winX - view[0]) / view[2] * 2 - 1, (winY - view[1]) / view[3] * 2 - 1,
                                    2 * winZ - 1, 1};
    GLdouble object[4];
    Transform(inverse, normalised, object);
    if (object[3] == 0)
        return GL_FALSE;
    *objX = object[0] / object[3];
    *objY = object[1] / object[3];
    *objZ = object[2] / object[3];
    return GL_TRUE;
}
}
