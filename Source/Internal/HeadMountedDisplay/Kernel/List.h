#pragma once
// An intrusive circular doubly linked list: the list head is a sentinel node inside its owner, so
// an empty list points at itself and linking never allocates. T derives from ListNode<T>.

namespace CVR {

template <class T>
class ListNode
{
public:
    ListNode* previousNode = nullptr;
    ListNode* nextNode = nullptr;

    void removeNode()
    {
        previousNode->nextNode = nextNode;
        nextNode->previousNode = previousNode;
        previousNode = nextNode = nullptr;
    }
    // Links this node in front of the given one.
    void insertNodeBefore(ListNode* other)
    {
        previousNode = other->previousNode;
        nextNode = other;
        other->previousNode->nextNode = this;
        other->previousNode = this;
    }
};

template <class T>
class List
{
public:
    List()
    {
        root.previousNode = &root;
        root.nextNode = &root;
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;

    bool isEmpty() const { return root.nextNode == &root; }
    // Null past either end.
    T* first() const { return asItem(root.nextNode); }
    T* last() const { return asItem(root.previousNode); }
    T* next(const T* node) const { return asItem(static_cast<const ListNode<T>*>(node)->nextNode); }
    T* previous(const T* node) const { return asItem(static_cast<const ListNode<T>*>(node)->previousNode); }

    void pushBack(T* node) { static_cast<ListNode<T>*>(node)->insertNodeBefore(&root); }
    void pushFront(T* node) { static_cast<ListNode<T>*>(node)->insertNodeBefore(root.nextNode); }
    // before null: at the end.
    void insertBefore(T* node, T* before)
    {
        static_cast<ListNode<T>*>(node)->insertNodeBefore(before ? static_cast<ListNode<T>*>(before) : &root);
    }
    static void remove(T* node) { static_cast<ListNode<T>*>(node)->removeNode(); }

private:
    T* asItem(ListNode<T>* node) const { return node == &root ? nullptr : static_cast<T*>(node); }

    ListNode<T> root;
};

} // namespace CVR
