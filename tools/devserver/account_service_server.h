// The reference account service: the seven operations the launcher posts to under /v1/, each
// checking the signature over the sorted parameter lines and the secret as an operator's
// service would. Accounts live in memory; phone codes are written to the log (and can be asked
// for), and a control path marks a QR login as scanned.
#pragma once

#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>

namespace httplib {
class Server;
class Request;
class Response;
}  // namespace httplib

namespace ostra::devserver {

struct AccountRecord {
    QString username;
    QString password;
    QString phone;
    QString userId;
    QString uid;
    QString smallId;
    QString token;  // of the last login or registration
    QString truename;
    QString idCard;
    int isReal = 1;
    QString realUrl;
};

class AccountService {
  public:
    // `data` is the optional account data file (see tools/devserver/README.md).
    explicit AccountService(QJsonObject data = {});
    ~AccountService();

    void Register(httplib::Server& server);
    // Where the service is reached, "http://127.0.0.1:PORT"; the QR pages live under it.
    void SetBase(const QString& base);
    // Each log line is also handed here as it is written (the program prints them).
    void SetLogSink(std::function<void(const QString&)> sink);

    // The last code sent to the number, empty when none was.
    QString PhoneCode(const QString& phone) const;
    // The player scanned the QR code of `queryKey` and agreed to log in as `username`.
    bool MarkScanned(const QString& queryKey, const QString& username);
    void SetRealName(const QString& username, int isReal, const QString& realUrl);
    std::optional<AccountRecord> Account(const QString& username) const;
    // What the service did, one line per request; passwords never appear.
    QStringList Log() const;

  private:
    struct Request;
    struct PhoneCodeRecord {
        QString code, type, sessionId, token, codeType;
    };
    struct QrLogin {
        QString username;  // empty until scanned
        bool used = false;
    };

    void Handle(const QString& path, const httplib::Request& http, httplib::Response& response);
    QJsonObject Dispatch(const QString& path, const Request& request);
    QJsonObject Registration(const Request& request);
    QJsonObject Login(const Request& request);
    QJsonObject PhoneCodeRequest(const Request& request);
    QJsonObject ThirdLoginUrl(const Request& request);
    QJsonObject ThirdLoginResult(const Request& request);
    QJsonObject BindName(const Request& request);
    QJsonObject EditUser(const Request& request);

    AccountRecord& Create(const QString& username, const QString& password, const QString& phone);
    AccountRecord* Find(const QString& username);
    AccountRecord* FindByPhone(const QString& phone);
    AccountRecord* FindByUserId(const QString& userId);
    QJsonObject LoginData(AccountRecord& account, bool full);
    void Write(const QString& line);

    QString secret_;
    int defaultIsReal_ = 1;
    QString defaultRealUrl_;
    QString base_;
    std::function<void(const QString&)> sink_;
    mutable QMutex mutex_;
    std::map<QString, AccountRecord> accounts_;
    std::map<QString, PhoneCodeRecord> phoneCodes_;
    std::map<QString, QrLogin> qrLogins_;
    int nextUserId_ = 10001;
    QStringList log_;
};

}  // namespace ostra::devserver
