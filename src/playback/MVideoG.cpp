/*
 * Draws planar YUV pictures with OpenGL. Paint stores the picture and schedules a redraw; paintGL
 * then uploads its three planes and draws one textured quad. Qt runs initializeGL before the first
 * paintGL, to prepare the program and the textures. The shader reads Y, U and V from texture units
 * 0, 1 and 2.
 */
#include "MVideoG.h"

extern "C" {
#include <libavutil/frame.h>
}

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace {

const char* const kVertex =
    "attribute vec4 vIn;attribute vec2 tIn;varying vec2 tOut;"
    "void main(void) {gl_Position = vIn;tOut = tIn;}";

// The mat3 is given column by column, for Y, U and V. A Y sample of 0.57 with U and V at 0.5 gives
// yuv (0.5, 0, 0), and so 0.6 in each channel, a grey.
const char* const kFragment =
    "varying vec2 tOut;uniform sampler2D tY;uniform sampler2D tU;uniform sampler2D tV;"
    "void main(void) {"
    "vec3 yuv;vec3 rgb;"
    "yuv.x = texture2D(tY, tOut).r - 0.07;"
    "yuv.y = texture2D(tU, tOut).r - 0.5;"
    "yuv.z = texture2D(tV, tOut).r - 0.5;"
    "rgb = mat3(1.2, 1.2, 1.2, 0.0, -0.40, 2.00, 1.6, -0.80, 0.0) * yuv;"
    "gl_FragColor = vec4(rgb, 1.0);}";

const GLfloat kVertices[] = {-1, -1, 1, -1, -1, 1, 1, 1};
// The picture's first row at the top.
const GLfloat kTexture[] = {0, 1, 1, 1, 0, 0, 1, 0};

}  // namespace

MVideoG::MVideoG(QWidget* parent, int q) : QOpenGLWidget(parent), quality(q) {
  setAutoFillBackground(false);
  setAttribute(Qt::WA_OpaquePaintEvent);
  lower();
  hide();
}

MVideoG::~MVideoG() {
  makeCurrent();
  // The names stay 0 until initializeGL has run, and before that the GL functions are unresolved
  // too.
  if (textures[0]) glDeleteTextures(3, textures);
  doneCurrent();
}

QString MVideoG::Precision(bool es, int q) {
  static const char* const levels[] = {"highp", "mediump", "lowp"};
  // Values out of range are clamped: 0 gives highp, like 1, and 5 gives lowp, like 3.
  return es ? QString("precision %1 float;").arg(levels[qBound(1, q, 3) - 1]) : QString();
}

void MVideoG::Size(const QPoint& pos, const QSize& size) {
  move(pos);
  setFixedSize(size);
}

void MVideoG::Show(int w, int h) {
  setVisible(w > 0);
  if (w != 0) {
    Paint(nullptr);
    video = QSize(w, h);
  }
}

void MVideoG::Paint(AVFrame* next) {
  Replace(next);
  update();
}

void MVideoG::initializeGL() {
  initializeOpenGLFunctions();
  glEnable(GL_DEPTH_TEST);
  program.addShaderFromSourceCode(QOpenGLShader::Vertex, kVertex);
  program.addShaderFromSourceCode(QOpenGLShader::Fragment,
                                  Precision(context()->isOpenGLES(), quality) + kFragment);
  // Locations take effect at linking, so they are bound first; paintGL relies on 0 and 1.
  program.bindAttributeLocation("vIn", 0);
  program.bindAttributeLocation("tIn", 1);
  program.link();
  program.bind();

  glGenTextures(3, textures);
  const char* const names[] = {"tY", "tU", "tV"};
  for (int i = 0; i < 3; ++i) {
    glActiveTexture(GL_TEXTURE0 + GLenum(i));
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    program.setUniformValue(names[i], i);
  }
  glClearColor(0, 0, 0, 0);
}

void MVideoG::resizeGL(int w, int h) {
  glViewport(0, 0, w, h == 0 ? 1 : h);
}

void MVideoG::paintGL() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  if (!frame) {
    glClearColor(0, 0, 0, 0);
    return;
  }
  program.bind();
  // Set on every paint: the widget's framebuffer object does not keep client-side arrays.
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, kVertices);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 0, kTexture);
  glEnableVertexAttribArray(1);
  for (int i = 0; i < 3; ++i) {
    int w = i == 0 ? frame->width : frame->width / 2;
    int h = i == 0 ? frame->height : frame->height / 2;
    glActiveTexture(GL_TEXTURE0 + GLenum(i));
    glBindTexture(GL_TEXTURE_2D, textures[i]);
    // Row length counts pixels, here one byte each, so linesize fits: a 1270-wide plane with
    // linesize 1280 skips 10 bytes per row.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, frame->linesize[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_LUMINANCE, w, h, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                 frame->data[i]);
  }
  // Context state outlives this call; later uploads would otherwise use the V plane's stride.
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}
