/*
 * Recovers the bytes of a path from the text Qt shows by walking it left to right, each part
 * looked up in the folder resolved just before it. The lookups read the disk on each call, so the
 * result depends on what the folders hold at that moment.
 */
#include "platform/qt/QtFileNames.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QFile>
#include <QStringList>
#include <optional>

namespace {

bool Exists(const QByteArray& bytes) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link still counts as an entry.
  return ::lstat(bytes.constData(), &st) == 0;
}

// The one entry of folder (bytes, "" for the current directory) that Qt shows as shown.
std::optional<QByteArray> EntryShownAs(const QByteArray& folder, const QString& shown) {
  DIR* dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
  if (!dir) return std::nullopt;
  std::optional<QByteArray> found;
  int matches = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const QByteArray name(entry->d_name);
    if (QFile::decodeName(name) == shown) {
      found = name;
      ++matches;
    }
  }
  ::closedir(dir);
  // Names ending in the bytes FE and FF can show alike; two matches give nothing rather than an
  // arbitrary one.
  if (matches != 1) return std::nullopt;
  return found;
}

}  // namespace

QByteArray FileSystemPath(const QString& path) {
  const QByteArray direct = QFile::encodeName(path);
  if (!path.contains(QChar::ReplacementCharacter)) return direct;
  QByteArray resolved;
  const QStringList parts = path.split(u'/');
  for (qsizetype i = 0; i < parts.size(); ++i) {
    // "/a" splits into "" and "a", so the root's slash is added here before "a".
    if (i > 0) resolved += '/';
    const QString& part = parts[i];
    const QByteArray encoded = QFile::encodeName(part);
    if (!part.contains(QChar::ReplacementCharacter) || Exists(resolved + encoded)) {
      resolved += encoded;
      continue;
    }
    // The folder so far: the parts before, without the '/' just added (but "/" for the root).
    QByteArray folder = resolved;
    if (folder.size() > 1 && folder.endsWith('/')) folder.chop(1);
    resolved += EntryShownAs(folder, part).value_or(encoded);
  }
  return resolved;
}

QString DisplayedPath(const QByteArray& bytes) { return QFile::decodeName(bytes); }

bool RoundTrips(const QByteArray& bytes) { return QFile::encodeName(QFile::decodeName(bytes)) == bytes; }

QUrl LocalFileUrl(const QByteArray& absoluteBytes) {
  if (RoundTrips(absoluteBytes)) return QUrl::fromLocalFile(QFile::decodeName(absoluteBytes));
  // Slashes stay separators, while a byte FF becomes %FF.
  return QUrl::fromEncoded("file://" + absoluteBytes.toPercentEncoding("/"), QUrl::StrictMode);
}
