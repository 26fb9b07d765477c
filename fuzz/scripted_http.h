// An HTTP client for the fuzz targets whose replies are the fuzzer's bytes: each request takes
// the next prepared body, so page readers and reply handlers see any input at all.
#pragma once

#include <QByteArray>
#include <QList>

#include "platform/http_client.h"

namespace ostra::fuzz {

class ScriptedHttp : public platform::IHttpClient {
  public:
    explicit ScriptedHttp(QList<QByteArray> bodies) : bodies_(std::move(bodies)) {}

    platform::HttpResult Get(const QUrl&, const platform::HttpOptions& options) override {
        return Next(options);
    }
    platform::HttpResult PostForm(const QUrl&, const QByteArray&,
                                  const platform::HttpOptions& options) override {
        return Next(options);
    }

  private:
    // The real client never hands over more than the bound; neither does this one.
    platform::HttpResult Next(const platform::HttpOptions& options) {
        platform::HttpResult result;
        if (bodies_.isEmpty()) {
            result.error = QStringLiteral("no reply");
            return result;
        }
        result.body = bodies_.takeFirst().left(options.maxBodyBytes);
        result.ok = true;
        result.status = 200;
        return result;
    }

    QList<QByteArray> bodies_;
};

// Cuts the input into `count` bodies at the first `count - 1` zero bytes; the last one takes the
// rest. Texts of the system never hold a zero byte, so the cut points never hide one.
inline QList<QByteArray> SplitBodies(const QByteArray& bytes, int count) {
    QList<QByteArray> parts;
    qsizetype at = 0;
    for (int i = 0; i + 1 < count; ++i) {
        const qsizetype zero = bytes.indexOf('\0', at);
        if (zero < 0)
            break;
        parts << bytes.mid(at, zero - at);
        at = zero + 1;
    }
    parts << bytes.mid(at);
    return parts;
}

}  // namespace ostra::fuzz
