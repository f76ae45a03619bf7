/*
 * Keeps a model-view and a projection stack of column-major float matrices, each starting as one
 * identity matrix at index 0, and a pointer to the stack that calls act on. Each transform
 * multiplies its matrix into the current top on the right. Rotation, ortho and perspective go
 * through multiplyMatrix, while scale and translation edit the top's columns in place to the same
 * effect. topMatrix reads either stack's top, whichever is current.
 */
#include "matrix_stacks.h"

#include <cmath>

namespace {

// OpenGL asks for at least 32 model-view and 2 projection matrices; both
// stacks here hold 32.
constexpr int stackDepth = 32;

struct MatrixStack {
    float matrices[stackDepth][16];
    int top;
};

// Only the first matrix is spelled out; the rest start zeroed and are filled by a push before use.
constexpr MatrixStack identityStack{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}, 0};

MatrixStack modelView = identityStack;
MatrixStack projection = identityStack;
MatrixStack* current = &modelView;

// Any value other than projectionStack gives the model-view stack.
MatrixStack& stackOf(unsigned stack)
{
    return stack == projectionStack ? projection : modelView;
}

float* top()
{
    return current->matrices[current->top];
}

}  // namespace

void selectMatrixStack(unsigned stack)
{
    // Any other value leaves the current stack as it was.
    if (stack == modelViewStack || stack == projectionStack) {
        current = &stackOf(stack);
    }
}

void loadIdentityMatrix()
{
    for (int i = 0; i < 16; ++i) {
        top()[i] = identityStack.matrices[0][i];
    }
}

void pushMatrix()
{
    // Indices run 0 to 31, so a push with the top at 31 changes nothing.
    if (current->top + 1 < stackDepth) {
        const float* below = top();
        ++current->top;
        for (int i = 0; i < 16; ++i) {
            top()[i] = below[i];
        }
    }
}

void popMatrix()
{
    if (current->top > 0) {
        --current->top;
    }
}

void multiplyMatrix(const float factor[16])
{
    float* m = top();
    float product[16];
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                // Element (row, column) is m's row times factor's column; with m the identity the
                // product is factor itself.
                sum += m[k * 4 + row] * factor[column * 4 + k];
            }
            product[column * 4 + row] = sum;
        }
    }
    // The product is kept apart because writing into m while summing would corrupt the later sums.
    for (int i = 0; i < 16; ++i) {
        m[i] = product[i];
    }
}

void multiplyOrtho(double left, double right, double bottom, double top, double zNear, double zFar)
{
    // Equal bounds would divide by zero below.
    if (left == right || bottom == top || zNear == zFar) {
        return;  // GL_INVALID_VALUE: no change
    }
    const float ortho[16] = {
        static_cast<float>(2.0 / (right - left)), 0, 0, 0,
        0, static_cast<float>(2.0 / (top - bottom)), 0, 0,
        0, 0, static_cast<float>(-2.0 / (zFar - zNear)), 0,
        static_cast<float>(-(right + left) / (right - left)), static_cast<float>(-(top + bottom) / (top - bottom)),
        static_cast<float>(-(zFar + zNear) / (zFar - zNear)), 1,
    };
    multiplyMatrix(ortho);
}

void multiplyScale(float x, float y, float z)
{
    float* m = top();
    for (int row = 0; row < 4; ++row) {
        // Columns 0, 1 and 2 are scaled by x, y and z; scaling identity by (2, 3, 1) gives the
        // diagonal 2, 3, 1, 1.
        m[row] *= x;
        m[4 + row] *= y;
        m[8 + row] *= z;
    }
}

void multiplyRotation(float angle, float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis leaves the matrix unchanged; otherwise (0, 0, 2) acts as (0, 0, 1).
    if (length == 0.0f) {
        return;
    }
    x /= length;
    y /= length;
    z /= length;
    const double radians = static_cast<double>(angle) * M_PI / 180.0;
    const float s = static_cast<float>(std::sin(radians));
    const float c = static_cast<float>(std::cos(radians));
    const float t = 1.0f - c;
    // Listed column by column: 90 degrees about z gives c 0, s 1, t 1, so the first column is (0,
    // 1, 0, 0), taking x to y.
    const float rotation[16] = {
        x * x * t + c,     y * x * t + z * s, z * x * t - y * s, 0,
        x * y * t - z * s, y * y * t + c,     z * y * t + x * s, 0,
        x * z * t + y * s, y * z * t - x * s, z * z * t + c,     0,
        0,                 0,                 0,                 1,
    };
    multiplyMatrix(rotation);
}

void multiplyTranslation(float x, float y, float z)
{
    float* m = top();
    for (int row = 0; row < 4; ++row) {
        // Column 3 gains x, y and z times columns 0, 1 and 2; identity translated by (1, 2, 3)
        // gets column 3 as (1, 2, 3, 1).
        m[12 + row] += m[row] * x + m[4 + row] * y + m[8 + row] * z;
    }
}

void multiplyPerspective(double fovy, double aspect, double zNear, double zFar)
{
    const double halfAngle = fovy / 2.0 * M_PI / 180.0;
    const double depth = zFar - zNear;
    const double sine = std::sin(halfAngle);
    // A fovy of 0 makes the sine 0, and the cotangent would divide by it.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) {
        return;
    }
    const double cotangent = std::cos(halfAngle) / sine;
    // With fovy 90 the cotangent is 1, so aspect 2 puts 0.5 first.
    const float perspective[16] = {
        static_cast<float>(cotangent / aspect), 0, 0, 0,
        0, static_cast<float>(cotangent), 0, 0,
        0, 0, static_cast<float>(-(zFar + zNear) / depth), -1,
        0, 0, static_cast<float>(-2.0 * zNear * zFar / depth), 0,
    };
    multiplyMatrix(perspective);
}

const float* topMatrix(unsigned stack)
{
    const MatrixStack& s = stackOf(stack);
    return s.matrices[s.top];
}
