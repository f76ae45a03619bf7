// The page's matrix stacks (web/matrix_stacks.cpp) against Mesa's
// fixed-function pipeline: every matrix call the program makes goes to both
// (the linker's --wrap sends the program's calls here), and at each
// glBegin, where the matrices reach the vertices, both are read and
// compared, through a whole cycle of frames and the reshape handler; then
// GLU's perspective, degenerate and not; then each stack pushed and popped
// past its ends.
#include "animation.h"
#include "display_environment.h"
#include "frame_window.h"
#include "glut_headers.h"
#include "matrix_stacks.h"
#include "scene.h"
#include "window.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const auto* const display = ::testing::AddGlobalTestEnvironment(new PrivateDisplayEnvironment);

// Both pipelines compute in single precision, in their own order.
constexpr float tolerance = 1e-5f;

int comparisons = 0;

void expectSameMatrices(const std::string& where)
{
    ++comparisons;
    for (const GLenum stack : {GL_MODELVIEW, GL_PROJECTION}) {
        float mesa[16];
        glGetFloatv(stack == GL_MODELVIEW ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX, mesa);
        const float* page = topMatrix(stack);
        for (int i = 0; i < 16; ++i) {
            ASSERT_NEAR(page[i], mesa[i], tolerance)
                << where << ": element " << i << " of the " << (stack == GL_MODELVIEW ? "model-view" : "projection")
                << " matrix";
        }
    }
}

std::string current = "start-up";

}  // namespace

extern "C" {
// Each call goes to Mesa, then to the page's stacks the same way.
#define MORVANE_FOLLOW(call, pageCall, parameters, arguments) \
    void __real_##call parameters; \
    void __wrap_##call parameters \
    { \
        __real_##call arguments; \
        pageCall arguments; \
    }
MORVANE_FOLLOW(glMatrixMode, selectMatrixStack, (GLenum mode), (mode))
MORVANE_FOLLOW(glLoadIdentity, loadIdentityMatrix, (), ())
MORVANE_FOLLOW(glOrtho, multiplyOrtho,
               (GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear, GLdouble zFar),
               (left, right, bottom, top, zNear, zFar))
MORVANE_FOLLOW(glPushMatrix, pushMatrix, (), ())
MORVANE_FOLLOW(glPopMatrix, popMatrix, (), ())
MORVANE_FOLLOW(glScalef, multiplyScale, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
MORVANE_FOLLOW(glRotatef, multiplyRotation, (GLfloat angle, GLfloat x, GLfloat y, GLfloat z), (angle, x, y, z))
MORVANE_FOLLOW(glTranslatef, multiplyTranslation, (GLfloat x, GLfloat y, GLfloat z), (x, y, z))
MORVANE_FOLLOW(gluPerspective, multiplyPerspective, (GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar),
               (fovy, aspect, zNear, zFar))
#undef MORVANE_FOLLOW

// Before Mesa draws, the page's stacks must hold what Mesa's do.
void __real_glBegin(GLenum mode);
void __wrap_glBegin(GLenum mode)
{
    expectSameMatrices(current);
    __real_glBegin(mode);
}
}

namespace {

class PageMatrices : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        openProgramWindow();
        keepTestDisplayUntilExit();
    }
};

// Two cycles, so that the second starts turned, with the reshape handler
// run at a few sizes on the way.
TEST_F(PageMatrices, FollowMesaThroughTheProgramsFramesAndReshapes)
{
    comparisons = 0;
    AnimationState state = initialAnimationState;
    for (long tick = 1; tick <= 2 * ticksPerCycle; ++tick) {
        advanceAnimation(state);
        current = "frame of tick " + std::to_string(tick);
        drawFrame(state);
        if (tick % 10 == 0) {
            reshapeView(static_cast<int>(tick) * 7, static_cast<int>(tick % 3) * 90);
            current = "after the reshape at tick " + std::to_string(tick);
            expectSameMatrices(current);
        }
    }
    EXPECT_EQ(comparisons, 2 * ticksPerCycle * 4 + 7);
}

struct Perspective {
    const char* name;
    double fovy, aspect, zNear, zFar;
};

void PrintTo(const Perspective& p, std::ostream* out)
{
    *out << p.name;
}

class PagePerspective : public PageMatrices, public ::testing::WithParamInterface<Perspective> {};

// On a projection matrix that is not the identity, so that one replaced
// rather than multiplied shows.
TEST_P(PagePerspective, IsGlusOwn)
{
    const Perspective& p = GetParam();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glScalef(2.0f, 3.0f, 4.0f);
    glTranslatef(0.5f, -0.25f, 1.0f);
    gluPerspective(p.fovy, p.aspect, p.zNear, p.zFar);
    expectSameMatrices(p.name);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

INSTANTIATE_TEST_SUITE_P(
    Projections, PagePerspective,
    ::testing::Values(Perspective{"nearIsFar", 45.0, 1.0, 500.0, 500.0}, Perspective{"noAngle", 0.0, 1.0, 1.0, 10.0},
                      Perspective{"noAspect", 45.0, 0.0, 1.0, 10.0}, Perspective{"wide", 60.0, 1.5, 1.0, 10.0},
                      Perspective{"narrow", 20.0, 0.5, 0.1, 100.0}),
    ::testing::PrintToStringParamName());

}  // namespace

namespace {

class PageMatrixStack : public PageMatrices, public ::testing::WithParamInterface<GLenum> {};

// A push beyond the stack's depth, or a pop of its last matrix, is ignored
// by both: forty pushes, each followed by a translation of its own, then
// forty-one pops, compared after each.
TEST_P(PageMatrixStack, IgnoresAPushOrPopTooManyAsMesaDoes)
{
    glMatrixMode(GetParam());
    for (int push = 1; push <= 40; ++push) {
        glPushMatrix();
        glTranslatef(static_cast<float>(push), 0.0f, 0.0f);
        expectSameMatrices("after push " + std::to_string(push));
    }
    for (int pop = 1; pop <= 41; ++pop) {
        glPopMatrix();
        expectSameMatrices("after pop " + std::to_string(pop));
    }
    glMatrixMode(GL_MODELVIEW);
}

INSTANTIATE_TEST_SUITE_P(Stacks, PageMatrixStack, ::testing::Values(GL_MODELVIEW, GL_PROJECTION),
                         [](const ::testing::TestParamInfo<GLenum>& info) {
                             return info.param == GL_MODELVIEW ? "modelView" : "projection";
                         });

}  // namespace
