// Loading a server list of 5,000 entries in 50 groups into the catalogue (the JSON read, the
// groups and the selectable list), against parsing the same text with QJsonDocument alone.
#include <QJsonDocument>
#include <QString>

#include <benchmark/benchmark.h>

#include "catalogue/server_info.h"

using namespace ostra::catalogue;

namespace {

// BigList builds 50 groups tagged 1 to 50 and 5,000 servers with srvid 1 to 5000. Server i goes to
// group i % 50 + 1, so i = 0 lands in tag 1, i = 49 in tag 50 and i = 50 back in tag 1, giving
// each group 100 servers. Every entry but the first gets a leading comma.
QString BigList() {
    QString text = QStringLiteral(R"({"srvRoot":"game.example","serverGroup":[)");
    for (int g = 1; g <= 50; ++g)
        text +=
            QStringLiteral(R"(%1{"tag":%2,"hide":0,"name":"第%2区"})").arg(g > 1 ? "," : "").arg(g);
    text += QStringLiteral(R"(],"serverData":[)");
    for (int i = 0; i < 5000; ++i)
        text +=
            QStringLiteral(
                R"(%1{"tag":%2,"srvid":%3,"port":7000,"state":2,"mainsrvid":%3,"srvname":"服务器%3"})")
                .arg(i > 0 ? "," : "")
                .arg(i % 50 + 1)
                .arg(i + 1);
    return text + QStringLiteral("]}");
}

// The text is built once, outside the timed loop. Each iteration loads it into a fresh
// TServerInfo, and the case fails if FServerList does not hold all 5,000 entries.
void ServerList_ours(benchmark::State& state) {
    const QString text = BigList();
    for (auto _ : state) {
        TServerInfo info;
        benchmark::DoNotOptimize(info.LoadServerListFromJSONString(text));
        if (info.FServerList.Count() != 5000)
            state.SkipWithError("wrong count");
    }
}

// The UTF-8 conversion of the text sits inside the timed loop here, along with the parse.
void ServerList_reference(benchmark::State& state) {
    const QString text = BigList();
    for (auto _ : state) benchmark::DoNotOptimize(QJsonDocument::fromJson(text.toUtf8()));
}

}  // namespace

// The shared prefix before the slash pairs each case with its reference.
BENCHMARK(ServerList_ours)->Name("ServerList5000/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(ServerList_reference)->Name("ServerList5000/reference")->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
