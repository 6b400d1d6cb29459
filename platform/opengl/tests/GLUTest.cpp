/*
 * Checks perspective, project and unproject calls against values worked out in the tests
 * themselves. The perspective test needs a current off-screen context, because it reads the result
 * back from OpenGL's projection matrix. The other two pass matrices and viewport as arguments and
 * make no context. All matrices are column by column, as OpenGL stores them, so the translation is
 * in elements 12 to 14.
 */
#include "platform/opengl/GLU.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/opengl/OffscreenContext.h"

using Tavrel::Platform::OpenGL::COffscreenContext;

namespace {

const GLdouble kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

} // namespace

TEST(GLU, PerspectiveIsThePublishedMatrix)
{
    COffscreenContext context(4, 4);
    ASSERT_TRUE(context.MakeCurrent());
    const struct
    {
        double fovy, aspect, zNear, zFar;
    } cases[] = {{45, 2, 0.1, 100}, {90, 1, 1, 10}, {30, 0.5, 2, 3}};
    for (const auto& c : cases)
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        gluPerspective(c.fovy, c.aspect, c.zNear, c.zFar);
        GLdouble m[16];
        glGetDoublev(GL_PROJECTION_MATRIX, m);
        // The cotangent of half the field of view, with degrees turned into radians: 90 degrees
        // gives 1 / tan(45°) = 1.
        const double f = 1 / std::tan(c.fovy / 2 * M_PI / 180);
        const double expected[16] = {f / c.aspect, 0, 0, 0, 0, f, 0, 0, 0, 0, (c.zFar + c.zNear) / (c.zNear - c.zFar), -1,
                                     0, 0, 2 * c.zFar * c.zNear / (c.zNear - c.zFar), 0};
        // The tolerance grows with the element, and stays at 1e-5 for those that should be 0.
        for (int k = 0; k < 16; ++k)
            EXPECT_NEAR(m[k], expected[k], 1e-5 * (1 + std::fabs(expected[k]))) << c.fovy << " element " << k;
    }
    // A degenerate depth range changes nothing.
    glLoadIdentity();
    // Equal near and far planes would make the divisor zNear - zFar zero. The projection matrix is
    // still the selected one, so the identity just loaded must survive the call.
    gluPerspective(45, 1, 5, 5);
    GLdouble m[16];
    glGetDoublev(GL_PROJECTION_MATRIX, m);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(m[k], kIdentity[k]);
    COffscreenContext::ClearCurrent();
}

TEST(GLU, ProjectAndUnprojectAreInverse)
{
    const GLint viewport[4] = {10, 20, 200, 100};
    // Identity matrices: the window is the viewport over -1..1.
    GLdouble x = 0, y = 0, z = 0;
    // The centre of the -1..1 cube lands mid-viewport: x = 10 + 200 / 2 = 110, y = 20 + 100 / 2 =
    // 70, and depth 0 maps to 0.5.
    ASSERT_EQ(gluProject(0, 0, 0, kIdentity, kIdentity, viewport, &x, &y, &z), GL_TRUE);
    EXPECT_DOUBLE_EQ(x, 110);
    EXPECT_DOUBLE_EQ(y, 70);
    EXPECT_DOUBLE_EQ(z, 0.5);
    ASSERT_EQ(gluProject(1, -1, 1, kIdentity, kIdentity, viewport, &x, &y, &z), GL_TRUE);
    EXPECT_DOUBLE_EQ(x, 210);
    EXPECT_DOUBLE_EQ(y, 20);
    EXPECT_DOUBLE_EQ(z, 1);

    // A perspective and a model matrix with rotation and translation.
    const double f = 1 / std::tan(M_PI / 8);
    const GLdouble projection[16] = {f / 2, 0, 0, 0, 0, f, 0, 0, 0, 0, -100.1 / 99.9, -1, 0, 0, -20 / 99.9, 0};
    const double c = std::cos(0.3), s = std::sin(0.3);
    // A rotation by 0.3 radians about z, then a move by (0.5, -0.25, -6). The -6 puts all three
    // points in front of the eye, at distances from 5.3 to 7.
    const GLdouble model[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0.5, -0.25, -6, 1};
    const double points[][3] = {{0, 0, 0}, {1, 2, -1}, {-1.5, 0.3, 0.7}};
    for (const auto& p : points)
    {
        ASSERT_EQ(gluProject(p[0], p[1], p[2], model, projection, viewport, &x, &y, &z), GL_TRUE);
        GLdouble back[3];
        ASSERT_EQ(gluUnProject(x, y, z, model, projection, viewport, &back[0], &back[1], &back[2]), GL_TRUE);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(back[k], p[k], 1e-6);
    }
}

TEST(GLU, DegenerateCasesAnswerFalseAndLeaveTheOutputs)
{
    const GLint viewport[4] = {0, 0, 10, 10};
    const GLdouble zero[16] = {0};
    // Three different starting values, so that a write to any output shows.
    GLdouble x = 7, y = 8, z = 9;
    // The zero projection makes the clip-space w 0, which cannot be divided by; for the
    // unprojection it leaves no inverse.
    EXPECT_EQ(gluProject(1, 2, 3, kIdentity, zero, viewport, &x, &y, &z), GL_FALSE);
    EXPECT_EQ(gluUnProject(1, 2, 0.5, kIdentity, zero, viewport, &x, &y, &z), GL_FALSE);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(z, 9);
}
