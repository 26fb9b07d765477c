// Logins while the account service misbehaves behind a relay: silence and a reset in the middle
// of the reply end the request within its time-out with the login's failure box, leave nobody
// logged in and the flow ready for the next try; a reply that comes byte by byte logs in.
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include "account_fixture.h"
#include "devserver/fault_proxy.h"
#include "support/fault_support.h"

using namespace ostra;
using Mode = devserver::ProxyFault::Mode;

namespace {

class AccountFaultsTest : public test::AccountServiceTest {
  protected:
    void SetUp() override {
        AccountServiceTest::SetUp();
        proxy_ = std::make_unique<devserver::FaultProxy>(http_.port());
        ASSERT_GT(proxy_->Start(), 0);
        shortHttp_.idleMs = 300;
        viaProxy_ = std::make_unique<account::TAccountService>(shortHttp_, prompt_, state_.login,
                                                               proxy_->base());
        account::TLoginHooks hooks;
        hooks.startGame = [this] { ++gamesStarted; };
        flow_ = std::make_unique<account::TLoginFlow>(state_, prompt_, view_, clock_, *viaProxy_,
                                                      hooks);
    }

    std::unique_ptr<devserver::FaultProxy> proxy_;
    test::ShortTimeoutHttp shortHttp_;
    std::unique_ptr<account::TAccountService> viaProxy_;
    std::unique_ptr<account::TLoginFlow> flow_;
};

}  // namespace

TEST_F(AccountFaultsTest, StallsAndResetsEndTheLoginWithItsBox) {
    for (const Mode mode : {Mode::Stall, Mode::Reset}) {
        SCOPED_TRACE(int(mode));
        prompt_.boxes.clear();
        state_.login.g_sUserId.clear();
        proxy_->SetFault({mode, 60});  // inside the reply's header
        test::TickCounter ticks;
        QElapsedTimer took;
        took.start();
        flow_->LoginParam("alice", "pw-alice");
        EXPECT_LT(took.elapsed(), 3000);
        if (mode == Mode::Stall) {
            EXPECT_GT(ticks.ticks, 0);  // the windows went on painting while it waited
        }
        ASSERT_EQ(prompt_.boxes.size(), 1);
        EXPECT_TRUE(prompt_.boxes[0].text.startsWith("登录失败, 原因:"))
            << prompt_.boxes[0].text.toStdString();
        EXPECT_EQ(prompt_.boxes[0].icon, view::PromptIcon::Error);
        EXPECT_TRUE(state_.login.g_sUserId.isEmpty());
        EXPECT_EQ(gamesStarted, 0);
        EXPECT_FALSE(flow_->Busy());
        EXPECT_FALSE(viaProxy_->InRequest());
        // The line is sound again: the next try logs in.
        proxy_->SetFault({});
        flow_->LoginParam("alice", "pw-alice");
        EXPECT_EQ(gamesStarted, 1);
        EXPECT_EQ(prompt_.boxes.size(), 1);
        gamesStarted = 0;
    }
}

TEST_F(AccountFaultsTest, AReplyComingByteByByteLogsIn) {
    // Each byte comes well within the idle time-out, though the whole reply takes longer; the
    // margin is for a busy machine, where a byte can be late by a few hundred milliseconds.
    shortHttp_.idleMs = 1500;
    proxy_->SetFault({Mode::Slow, 0, 5});
    test::TickCounter ticks;
    flow_->LoginParam("alice", "pw-alice");
    EXPECT_TRUE(prompt_.boxes.isEmpty()) << BoxTexts().join('|').toStdString();
    EXPECT_EQ(gamesStarted, 1);
    EXPECT_EQ(state_.login.g_sUserId, server_->Account("alice")->userId);
    EXPECT_GT(ticks.ticks, 0);
}
