#pragma once
// The smallest runtime that keeps the task protocol of the pooled task, for the instruction
// table of bench_tasks: what an await costs with nothing but the protocol itself.
//
// It keeps what the protocol asks of every await: the four steps in their order (the
// resumer's yield task, the finished child, the awaiting parent, the new child's first one),
// a pooled yield task per await of a resumer, a pool per routine type with its live count, a
// new id per use, the stack of running bodies with its check that the routine making a task
// is alive, and the children of a step released at its end. Its layout is the leanest one:
// singly linked children, a free list per pool, one step loop, state reached directly. It
// has none of the framework's public surface (handles, combinators, stop callbacks beyond a
// test, callbacks of any other kind): the gap between the two is what that surface costs.
//
// Bench only: nothing here is part of the framework.
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

namespace TaskModel {

enum class State : int32_t { NotStarted, Running, Finished };

struct Node;
struct Manager {};

// A pool of one type: idle objects linked through themselves, and the count handed out.
struct NodePool {
    Node* idle = nullptr;
    int32_t live = 0;
};

struct Node {
    uint64_t id = 0;
    State state = State::NotStarted;
    std::coroutine_handle<> body;
    Manager* manager = nullptr;
    Node* parent = nullptr;
    Node* firstChild = nullptr;
    Node* lastChild = nullptr;
    Node* nextSibling = nullptr;
    // The one continuation: a step of one use of the awaiting routine.
    Node* waiter = nullptr;
    uint64_t waiterId = 0;
    // Roots only.
    void (*onStop)(std::exception_ptr) = nullptr;
    NodePool* home = nullptr;
    Node* nextIdle = nullptr;
    int32_t result = 0;
};

// A running body: its routine and the id of the use it runs for.
struct Frame {
    Node* routine;
    uint64_t id;
    Frame* below;
};

// Frame memory, per size in 16-byte steps.
struct FramePool {
    static constexpr std::size_t Buckets = 64;
    struct Block {
        Block* next;
    };
    Block* heads[Buckets] = {};
    int32_t live = 0;
};

struct Shared {
    uint64_t nextId = 1;
    Frame* top = nullptr;
    NodePool tasks;      // routines without a result
    NodePool intTasks;   // routines with an int result
    FramePool frames;
    int32_t resumersLive = 0;
};
inline Shared shared;

inline void Release(Node* routine);

inline void ReleaseChildren(Node* routine)
{
    while (Node* child = routine->firstChild) {
        routine->firstChild = child->nextSibling;
        child->parent = nullptr;
        Release(child);
    }
    routine->lastChild = nullptr;
}

inline void Stop(Node* routine, std::exception_ptr error = nullptr)
{
    routine->id = 0;
    if (routine->firstChild)
        ReleaseChildren(routine);
    routine->waiter = nullptr;
    if (routine->onStop) [[unlikely]]
        std::exchange(routine->onStop, nullptr)(error);
}

inline void Release(Node* routine)
{
    Stop(routine);
    routine->state = State::NotStarted;
    routine->result = 0;
    if (routine->body)
        std::exchange(routine->body, nullptr).destroy();
    routine->manager = nullptr;
    NodePool& pool = *routine->home;
    --pool.live;
    routine->nextIdle = pool.idle;
    pool.idle = routine;
}

[[gnu::noinline]] inline Node* MakeNode(NodePool& pool)
{
    Node* node = new Node;
    node->home = &pool;
    return node;
}

// The factory: a pooled routine, child of the routine whose body runs now.
inline Node* Get(NodePool& pool, bool yield)
{
    Node* parent = nullptr;
    if (Frame* top = shared.top) {
        parent = top->routine;
        if (parent->id != top->id) [[unlikely]]
            throw std::runtime_error("Routine is dead!");
    }
    ++pool.live;
    Node* node = pool.idle;
    if (node)
        pool.idle = node->nextIdle;
    else
        node = MakeNode(pool);
    node->id = shared.nextId++;
    node->waiter = nullptr;
    node->parent = parent;
    node->nextSibling = nullptr;
    if (parent) {
        node->manager = parent->manager;
        if (parent->lastChild)
            parent->lastChild->nextSibling = node;
        else
            parent->firstChild = node;
        parent->lastChild = node;
    }
    node->state = yield ? State::Running : State::NotStarted;
    return node;
}

// A step, and the steps its continuations make, in one loop.
inline void Step(Node* routine)
{
    for (;;) {
        if (routine->id == 0)
            return;
        if (routine->state == State::NotStarted)
            routine->state = State::Running;
        if (!routine->body) {
            if (routine->firstChild)
                ReleaseChildren(routine);
            routine->state = State::Finished;
        } else {
            for (Node* child = routine->firstChild; child; child = child->nextSibling)
                if (child->id != 0)
                    Stop(child);
            const uint64_t stepId = routine->id;
            Frame frame{routine, stepId, shared.top};
            shared.top = &frame;
            routine->body.resume();
            shared.top = frame.below;
            if (routine->id != stepId)
                return;
            Node* kept = nullptr;
            for (Node* child = routine->firstChild; child;) {
                Node* next = child->nextSibling;
                if (child->id != 0) {
                    kept = child;
                } else {
                    if (kept)
                        kept->nextSibling = next;
                    else
                        routine->firstChild = next;
                    child->parent = nullptr;
                    Release(child);
                }
                child = next;
            }
            routine->lastChild = kept;
            if (routine->state != State::Finished)
                return;
        }
        Node* waiter = routine->waiter;
        const uint64_t waiterId = routine->waiterId;
        Stop(routine);
        if (!waiter || waiter->id != waiterId)
            return;
        routine = waiter;
    }
}

inline void Start(Node* routine)
{
    if (!routine->manager) [[unlikely]]
        throw std::runtime_error("Routine is not associated with a manager!");
    if (routine->state == State::NotStarted)
        Step(routine);
}

inline void OnException(Node* routine, std::exception_ptr error)
{
    while (routine->parent)
        routine = routine->parent;
    Stop(routine, std::move(error));
}

struct Resumer {
    Node* routine = nullptr;
    uint64_t id = 0;
    bool wasResumed = false;

    void Resume()
    {
        if (!routine) {
            wasResumed = true;
            return;
        }
        if (id != routine->id)
            return;
        Node* task = std::exchange(routine, nullptr);
        id = 0;
        Step(task);
    }
};

template <class T>
class Task;

template <class T>
struct PromiseBase {
    Node* routine = nullptr;

    static void* operator new(std::size_t size)
    {
        FramePool& pool = shared.frames;
        ++pool.live;
        const std::size_t b = (size + 15) / 16;
        if (FramePool::Block* block = pool.heads[b]) {
            pool.heads[b] = block->next;
            return block;
        }
        return std::malloc(b * 16);
    }
    static void operator delete(void* block, std::size_t size) noexcept
    {
        FramePool& pool = shared.frames;
        --pool.live;
        auto* b = static_cast<FramePool::Block*>(block);
        const std::size_t i = (size + 15) / 16;
        b->next = pool.heads[i];
        pool.heads[i] = b;
    }

    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void unhandled_exception() { OnException(routine, std::current_exception()); }

    template <class U>
    Task<U> await_transform(Task<U> task)
    {
        Start(task.node);
        return task;
    }
    Task<void> await_transform(Resumer& resumer);
};

template <class T>
struct Promise : PromiseBase<T> {
    Task<T> get_return_object();
    void return_value(T value)
    {
        this->routine->result = value;
        this->routine->state = State::Finished;
    }
};

template <>
struct Promise<void> : PromiseBase<void> {
    Task<void> get_return_object();
    void return_void() { routine->state = State::Finished; }
};

template <class T>
class Task {
public:
    using promise_type = Promise<T>;
    Node* node;

    bool await_ready() const { return node->state == State::Finished; }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle)
    {
        Node* awaiting = handle.promise().routine;
        node->waiter = awaiting;
        node->waiterId = awaiting->id;
    }
    T await_resume() const
    {
        if constexpr (!std::is_void_v<T>)
            return node->result;
    }
};

template <class T>
inline NodePool& PoolOf()
{
    if constexpr (std::is_void_v<T>)
        return shared.tasks;
    else
        return shared.intTasks;
}

template <class T>
Task<T> Promise<T>::get_return_object()
{
    Node* node = Get(PoolOf<T>(), false);
    node->body = std::coroutine_handle<Promise>::from_promise(*this);
    this->routine = node;
    return {node};
}

inline Task<void> Promise<void>::get_return_object()
{
    Node* node = Get(PoolOf<void>(), false);
    node->body = std::coroutine_handle<Promise>::from_promise(*this);
    routine = node;
    return {node};
}

// Awaiting a resumer: a yield task of the current routine, bound to the resumer, and finished
// at once if the resumer was resumed before.
template <class T>
Task<void> PromiseBase<T>::await_transform(Resumer& resumer)
{
    Node* task = Get(shared.tasks, true);
    resumer.routine = task;
    resumer.id = task->id;
    if (resumer.wasResumed) {
        task->state = State::Finished;
        resumer.routine = nullptr;
        resumer.id = 0;
        resumer.wasResumed = false;
    }
    return {task};
}

// Makes a task a root and takes its first step.
inline void Run(Manager& manager, Task<void> task, void (*onStop)(std::exception_ptr))
{
    task.node->manager = &manager;
    task.node->onStop = onStop;
    Step(task.node);
}

} // namespace TaskModel
