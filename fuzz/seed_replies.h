// Seeds for the reply readers: what the reference account service really answers to the
// launcher's requests, captured from a run of the service on 127.0.0.1.
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <utility>

namespace ostra::fuzz {

// (seed name, reply body) for logins of every kind, a refusal, a phone code and a QR login.
QList<std::pair<QString, QByteArray>> AccountServiceReplies();

}  // namespace ostra::fuzz
