#pragma once
// The elements of one model's kind among a device's elements, in order. Every poll event of a
// device walks them, and a dynamic cast of every element at each walk cost more than most of the
// hooks it called: they are found again only once the element list has changed, which shows as
// the list no longer sharing its data with the copy kept here (any change to it detaches it).

#include "devices/framework/RpsElement.h"

#include <QList>
#include <memory>
#include <vector>

namespace ovd {

template <class T>
class TRpsElementsOf {
public:
    // Over the elements as they stood when the walk began: a hook may add or remove elements.
    template <class F>
    void ForEach(const QList<TRpsElement*>& elements, F&& call)
    {
        if (!FFound || !FSeen.isSharedWith(elements)) {
            auto found = std::make_shared<std::vector<T*>>();
            found->reserve(static_cast<std::size_t>(elements.size()));
            for (TRpsElement* element : elements) {
                if (auto* mine = dynamic_cast<T*>(element))
                    found->push_back(mine);
            }
            FSeen = elements;
            FFound = std::move(found);
        }
        // Held while the hooks run: one that changes the list leaves this walk as it began.
        const std::shared_ptr<const std::vector<T*>> found = FFound;
        for (T* element : *found)
            call(*element);
    }

private:
    QList<TRpsElement*> FSeen;
    std::shared_ptr<const std::vector<T*>> FFound;
};

}  // namespace ovd
