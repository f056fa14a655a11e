#include "platform/exchanges_alongside.h"

#include <exception>
#include <system_error>
#include <thread>

std::vector<TcpExchange> runExchangesAlongside(
    const std::function<std::vector<TcpExchange>()>& exchanges,
    const std::function<void()>& alongside) {
    std::vector<TcpExchange> answers;
    std::exception_ptr failed;
    const auto run = [&] {
        try {
            answers = exchanges();
        } catch (...) {
            failed = std::current_exception();
        }
    };
    std::thread worker;
    try {
        worker = std::thread(run);
    } catch (const std::system_error&) {
        run();
    }
    try {
        alongside();
    } catch (...) {
        if (worker.joinable()) worker.join();
        throw;
    }
    if (worker.joinable()) worker.join();
    if (failed) std::rethrow_exception(failed);
    return answers;
}
