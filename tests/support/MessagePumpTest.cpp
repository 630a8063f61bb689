#include "tests/support/MessagePump.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
struct CountingUpdater : juce::AsyncUpdater
{
    void handleAsyncUpdate() override { ++updates; }
    std::atomic<int> updates { 0 };
};
} // namespace

// Another thread posts while pumps start and end one after the other: every
// message arrives, and an AsyncUpdater triggered at any moment still updates
// (its message, once lost, is never posted again).
TEST (MessagePump, NothingPostedWhilePumpsEndIsLost)
{
    constexpr int posts = 3000;
    std::atomic<int> delivered { 0 };
    CountingUpdater updater;
    std::atomic<bool> posting { true };

    std::thread poster ([&]
    {
        for (int i = 0; i < posts; ++i)
        {
            juce::MessageManager::callAsync ([&delivered] { ++delivered; });

            if (i % 8 == 0)
                std::this_thread::yield();
        }

        posting = false;
    });

    while (posting)
        lyrntest::pumpMessages();

    poster.join();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return delivered == posts; })) << delivered << " of " << posts;

    const auto before = updater.updates.load();
    updater.triggerAsyncUpdate();
    EXPECT_TRUE (lyrntest::pumpUntil ([&] { return updater.updates > before; }));
}
