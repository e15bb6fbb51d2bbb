// SPDX-License-Identifier: MIT
#include "app/firmware_check.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringDecoder>

#include <algorithm>

#include "forms/firmware_file.h"

namespace orvin::app {
namespace {

constexpr qint64 kPage = 1024;

bool IsText(const QByteArray& bytes) {
  for (const char c : bytes) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 && u != '\t' && u != '\n' && u != '\r') return false;
    if (u == 0x7F) return false;
  }
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(bytes);
  return !decoder.hasError() && !text.isNull();
}

bool OnlyEmptyPages(const QByteArray& bytes) {
  for (qint64 at = 0; at < bytes.size(); at += kPage) {
    const QByteArray page = bytes.mid(at, kPage);
    const bool zeros = std::all_of(page.begin(), page.end(), [](char c) { return c == 0; });
    const bool erased = std::all_of(page.begin(), page.end(),
                                    [](char c) { return static_cast<unsigned char>(c) == 0xFF; });
    if (!zeros && !erased) return false;
  }
  return true;
}

}  // namespace

QString NotFirmwareReason(const QByteArray& bytes) {
  // The forms' check decides, as for every host; the words are the
  // application's own, in the user's language.
  if (forms::PlainlyNotFirmware(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                static_cast<size_t>(bytes.size()))
          .empty()) {
    return {};
  }
  if (bytes.isEmpty()) return QObject::tr("the file is empty");
  const char first = bytes.front();
  if (std::all_of(bytes.begin(), bytes.end(), [first](char c) { return c == first; })) {
    return QObject::tr("every byte of it is 0x%1")
        .arg(static_cast<unsigned char>(first), 2, 16, QLatin1Char('0'));
  }
  if (OnlyEmptyPages(bytes)) return QObject::tr("it holds nothing but empty pages");
  QJsonParseError error{};
  QJsonDocument::fromJson(bytes, &error);
  if (error.error == QJsonParseError::NoError)
    return QObject::tr("it is a JSON document (a profile or a backup?), not an image");
  if (IsText(bytes)) return QObject::tr("it is a text file, not an image");
  return QObject::tr("it is plainly not a firmware image");
}

int FirmwareSeconds(qint64 bytes) {
  const qint64 pages = (std::max<qint64>(bytes, 0) + kPage - 1) / kPage;
  // About 4 s around the write (restart, boot loader, start, return) and
  // 90 ms per page (the write and the pause after it).
  const qint64 ms = 4000 + 90 * pages;
  return static_cast<int>((ms + 999) / 1000);
}

}  // namespace orvin::app
