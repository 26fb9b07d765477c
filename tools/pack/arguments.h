// A small reader for "--name value" options and positional words.
#pragma once

#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

namespace ostra::pack {

class Arguments {
  public:
    // `valued` lists the options that take a value ("--image", "-o", ...).
    Arguments(const QStringList& args, const QSet<QString>& valued);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }
    QString value(const QString& name) const { return values_.value(name); }
    bool has(const QString& name) const { return values_.contains(name); }
    const QStringList& positional() const { return positional_; }

  private:
    QMap<QString, QString> values_;
    QStringList positional_;
    QString error_;
};

}  // namespace ostra::pack
