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
        handlers_.emplace_back(++lastId_, std::move(handler));
        return lastId_;
    }

    void Remove(Subscription id) {
        std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
    }

    void Raise(Sender& sender, Args& args) const {
        // A handler may unsubscribe while it runs; call a snapshot.
        const auto snapshot = handlers_;
        for (const auto& [id, handler] : snapshot) {
            handler(sender, args);
        }
    }

    bool Empty() const { return handlers_.empty(); }

private:
    std::vector<std::pair<Subscription, Handler>> handlers_;
    Subscription lastId_ = 0;
};

}  // namespace cofrix
