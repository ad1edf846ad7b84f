// The errors a handler meets while it goes on to its end. Some work must not be abandoned
// half-way because one part failed (a game starts without its music; a step draws both wells
// although a picture is missing): the handler runs inside a scope, keeps what fails, and once
// its work is done the first error kept is thrown, for the handler guard (guard()) to report.
// Failures that would repeat at every step (a missing picture, a sound device that is gone) are
// kept once under a name until the names are forgotten, at the next game.
#pragma once

#include <exception>
#include <functional>
#include <set>
#include <string>
#include <utility>

namespace brikx {

class DeferredErrors {
public:
    // Runs BODY as one handler's scope, then throws the first error kept within it. A scope
    // opened inside another belongs to the outer one: its errors are thrown when that ends.
    template <class F>
    void scope(F&& body)
    {
        if (m_depth > 0) {
            std::invoke(std::forward<F>(body));
            return;
        }
        m_first = nullptr;
        ++m_depth;
        try {
            std::invoke(std::forward<F>(body));
        } catch (...) {
            --m_depth;
            m_first = nullptr;
            throw;
        }
        --m_depth;
        if (std::exception_ptr error = std::exchange(m_first, nullptr))
            std::rethrow_exception(error);
    }

    // Runs WORK; an error it throws is kept instead of ending the handler.
    template <class F>
    void attempt(F&& work)
    {
        try {
            std::invoke(std::forward<F>(work));
        } catch (...) {
            keep(std::current_exception());
        }
    }

    // As attempt(), but an error is kept only the first time under NAME until forgetReported().
    template <class F>
    void attemptOnce(const std::string& name, F&& work)
    {
        try {
            std::invoke(std::forward<F>(work));
        } catch (...) {
            keepOnce(name, std::current_exception());
        }
    }

    // Keeps ERROR, unless an earlier one of this scope is kept already.
    void keep(std::exception_ptr error)
    {
        if (!m_first)
            m_first = std::move(error);
    }
    void keepOnce(const std::string& name, std::exception_ptr error)
    {
        if (m_reported.insert(name).second)
            keep(std::move(error));
    }
    void forgetReported() { m_reported.clear(); }

private:
    std::exception_ptr m_first;
    std::set<std::string> m_reported;
    int m_depth = 0;
};

}  // namespace brikx
