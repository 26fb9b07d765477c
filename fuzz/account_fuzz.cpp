// Replies of the account service: the envelope, and the data the login flows read.
#include "account/account_service.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ostra::fuzz::EnsureApplication();
    ostra::platform::HttpResult result;
    result.ok = true;
    result.status = 200;
    result.body = QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const ostra::account::TAccountReply reply = ostra::account::ReadAccountReply(result);
    const QJsonObject object = ostra::account::DataObject(reply.data);
    for (auto it = object.begin(); it != object.end(); ++it)
        ostra::account::JsonText(it.value());
    return 0;
}
