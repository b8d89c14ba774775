#pragma once
// File names between Qt's paths (QString) and the bytes the file system holds. A path of the
// models is those bytes (UTF-8 as Linux programs write them, or any other bytes a name holds);
// Qt shows and returns Unicode. QFile::encodeName and QFile::decodeName convert between them,
// except for bytes that are not UTF-8: Qt shows each of them as U+FFFD, and encoding that text
// gives other bytes. Such a part of a path is looked up in its folder, so the file the dialog
// listed is the file opened. Qt's file dialog does not enter a folder whose name is no UTF-8
// (it looks for the folder under the shown name); a path given whole is resolved all the same.

#include <QByteArray>
#include <QString>
#include <QUrl>

// The bytes of the file a path from a Qt dialog names. A part of the path that holds U+FFFD is
// the one entry of its folder that Qt shows that way; with none, or with several that show
// alike, it is encoded as it stands (an entry whose bytes are exactly that encoding wins).
QByteArray FileSystemPath(const QString& path);
// The path as Qt shows and takes it.
QString DisplayedPath(const QByteArray& bytes);
// Whether DisplayedPath and QFile::encodeName give these bytes back unchanged.
bool RoundTrips(const QByteArray& bytes);
// A local file URL of exactly these bytes: QUrl::fromLocalFile of the shown path when that
// round-trips, else the bytes percent-encoded.
QUrl LocalFileUrl(const QByteArray& absoluteBytes);
