#pragma once

#include "playback/MVideo.h"

#include <QOpenGLFunctions>
#include <QOpenGLShaderProgram>
#include <QOpenGLWidget>

// The OpenGL surface: uploads the Y, U and V planes of the decoder's own pictures as textures
// and converts them to RGB in a fragment shader; no conversion or scaling on the processor.
class MVideoG : public QOpenGLWidget, public MVideo, protected QOpenGLFunctions {
  Q_OBJECT

public:
  // quality: "vquality", which picks the shader precision on OpenGL ES.
  MVideoG(QWidget* parent, int quality);
  ~MVideoG() override;

  void Size(const QPoint& pos, const QSize& size) override;
  void Show(int w, int h) override;
  void Paint(AVFrame* frame) override;

  // The fragment shader's precision line for a context ("" on desktop OpenGL).
  static QString Precision(bool es, int quality);

protected:
  void initializeGL() override;
  void resizeGL(int w, int h) override;
  void paintGL() override;

private:
  int quality;
  QOpenGLShaderProgram program;
  GLuint textures[3] = {0, 0, 0};
};
