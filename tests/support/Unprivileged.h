#pragma once
// Root ignores permission bits, so a test that shows what happens to an ordinary user facing an
// unreadable folder or a read-only file lowers, on its own thread only, the capabilities that let
// root through (file access is checked on the calling thread), and raises them again when done.
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testing_support {

class Unprivileged {
public:
    Unprivileged() { set(false); }
    ~Unprivileged() { restore(); }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;

    void restore() {
        if (restored_) return;
        restored_ = true;
        set(true);
    }

private:
    static void set(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        ASSERT_EQ(syscall(SYS_capget, &header, data), 0);
        constexpr unsigned kBypass = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
        if (on) data[0].effective |= data[0].permitted & kBypass;
        else data[0].effective &= ~kBypass;
        ASSERT_EQ(syscall(SYS_capset, &header, data), 0);
    }
    bool restored_ = false;
};

}  // namespace testing_support
