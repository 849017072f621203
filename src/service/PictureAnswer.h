#pragma once

#include <QByteArray>

// The service's answer to a course picture, read without a window: a picture is kept only
// from a 2xx answer typed as a picture ("image/...") whose first bytes read as a picture
// format the player can show. A redirect or a page (a captive portal's) is refused, so that
// nothing that is not the picture is ever saved under its name. Nothing is decoded here.
namespace PictureAnswer {

// The bytes of the body's start that name its format.
constexpr int kHead = 4096;

// Whether the status and the Content-Type can be a picture's.
bool Typed(int status, const QByteArray& type);
// Whether the whole answer is a picture: Typed, and head (the body's first kHead bytes, or
// all of a shorter body) in a format of a picture.
bool Taken(int status, const QByteArray& type, const QByteArray& head);

}  // namespace PictureAnswer
