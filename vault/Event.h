#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace cofrix {

// A list of subscribers called in the order they subscribed. Raising with none does nothing.
template <class Sender, class Args>
class Event {
public:
    using Handler = std::function<void(Sender& sender, Args& args)>;
    using Subscription = int;

    Subscription Add(Handler handler) {
        m_handlers.emplace_back(++m_lastId, std::move(handler));
        return m_lastId;
    }

    void Remove(Subscription id) {
        std::erase_if(m_handlers, [id](const auto& entry) { return entry.first == id; });
    }

    void Raise(Sender& sender, Args& args) const {
        // A handler may unsubscribe while it runs; call a snapshot.
        const auto snapshot = m_handlers;
        for (const auto& [id, handler] : snapshot) {
            handler(sender, args);
        }
    }

    [[nodiscard]] bool Empty() const { return m_handlers.empty(); }

private:
    std::vector<std::pair<Subscription, Handler>> m_handlers;
    Subscription m_lastId = 0;
};

}  // namespace cofrix
