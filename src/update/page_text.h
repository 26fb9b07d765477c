// Reading the pages of the share and album services: a page fetched as text, and the values
// found between two markers in it. The pages belong to outside services; these markers are all
// the update tools rely on.
#pragma once

#include <QString>

#include <optional>

#include "platform/http_client.h"

namespace ostra::update {

// The browser the services expect to talk to.
inline constexpr char kUpdateUserAgent[] =
    "Mozilla/5.0 (Windows NT 5.1; rv:8.0) Gecko/20100101 Firefox/8.0";

// GET of an http or https page; true only with status 200. `text` is empty on failure.
bool HttpGetText(platform::IHttpClient& http, const QString& url, QString& text);

// The text between the first `start` marker and the next `end` marker, or empty.
QString GetBetween(const QString& text, const QString& start, const QString& end);

// The same from `position` on; on success `position` moves past the end marker. Nothing (and
// `position` unchanged) when either marker is missing.
std::optional<QString> CutBetween(const QString& text, qsizetype& position, const QString& start,
                                  const QString& end);

}  // namespace ostra::update
