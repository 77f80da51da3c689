#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/Collider.h"
#include "platform/physics/Joint.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

namespace engine {

namespace {

// What a Bullet object stands for (its user index; the user pointer is the state).
constexpr int kColliderObject = 1;  // a collider's own object: static, or a trigger
constexpr int kBodyObject = 2;      // a Rigidbody: the compound of its solid colliders

btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Quat fromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }

struct Pose {
    Vec3 position;
    Quat rotation;
    bool operator==(const Pose&) const = default;
};

btTransform toBt(const Pose& p) { return btTransform(toBt(p.rotation), toBt(p.position)); }
Pose poseOf(const Transform& t) { return {t.position(), t.rotation()}; }

bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Equal, or both not a number: a NaN field must not count as changed on every step.
bool same(float a, float b) { return a == b || (std::isnan(a) && std::isnan(b)); }

std::unique_ptr<btCollisionShape> makeShape(const Collider::Shape& s) {
    switch (s.kind) {
    case Collider::Shape::Box: {
        auto box = std::make_unique<btBoxShape>(toBt(s.halfExtents));
        // Bullet keeps the margin inside the box; a thin box must have a thinner margin.
        float thinnest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        box->setMargin(std::min(btScalar(0.04), btScalar(thinnest)));
        return box;
    }
    case Collider::Shape::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case Collider::Shape::Capsule: {
        float cylinder = std::max(0.0f, s.height - 2 * s.radius);
        if (s.axis == 0) return std::make_unique<btCapsuleShapeX>(s.radius, cylinder);
        if (s.axis == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, cylinder);
        return std::make_unique<btCapsuleShape>(s.radius, cylinder);
    }
    }
    return nullptr;
}

std::string className(const Component& c) {
    const ClassInfo* info = c.classInfo();
    return info ? info->name : "Collider";
}

btDefaultCollisionConstructionInfo poolSizes() {
    // Levels hold dozens of bodies, not thousands: small pools keep an engine cheap to make.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 256;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 256;
    return info;
}

}  // namespace

struct PhysicsWorld::ColliderState {
    Collider* collider = nullptr;
    std::uint64_t seq = 0;      // join order: sorts pairs and query results deterministically
    std::size_t index = 0;      // in colliders_
    BodyState* body = nullptr;  // owner; null: static
    // What was applied to Bullet, compared every step to notice changed fields and moves.
    bool valid = false;
    std::string problem;  // the bad-data reason last logged
    Collider::Shape shape;
    Vec3 center;
    bool trigger = false;
    Pose pose;  // world pose (own object), or pose in the body's frame (compound child)
    std::unique_ptr<btCollisionShape> btShape;
    std::unique_ptr<btCollisionObject> object;  // static or trigger: an object of its own
    int child = -1;                             // solid part of a body: index in its compound
};

struct PhysicsWorld::BodyState {
    Rigidbody* rb = nullptr;
    std::size_t index = 0;  // in bodies_
    btCompoundShape compound{true, 0};
    std::unique_ptr<btRigidBody> body;  // declared after the compound it points at
    std::vector<ColliderState*> solids;  // compound children, in child order
    std::vector<ColliderState*> parts;   // every collider this body owns
    bool compoundDirty = false;
    bool inWorld = false;
    // Applied settings, compared every step.
    bool kinematic = false;
    float mass = -1;
    bool gravity = true;
    float drag = -1, angularDrag = -1;
    double dampingStep = -1;
    unsigned freeze = 0;  // Rigidbody::freezeMask()
    float reportedMass = 1;  // the last bad mass logged
    Vec3 velocityBefore;      // at the start of the step: a collision reports the approach speed
    Pose pose;                // the transform's pose as last written (dynamic) or taken (kinematic)
};

struct PhysicsWorld::JointState {
    Joint* joint = nullptr;
    std::size_t index = 0;  // in joints_
    std::unique_ptr<btTypedConstraint> constraint;  // while holding
    btRigidBody* a = nullptr;  // the bodies it holds (b: the fixed body for the world)
    btRigidBody* b = nullptr;
    float threshold = -1;  // breaking impulse as applied
};

struct PhysicsWorld::Pair {
    ColliderState* a = nullptr;  // a->seq < b->seq
    ColliderState* b = nullptr;
    bool trigger = false;
    Vec3 point;
    Vec3 normal;  // out of b, towards a
    float depth = 0;
    bool known = false;  // both sides were told it began
};

struct PhysicsWorld::Event {
    enum Kind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit } kind = TriggerEnter;
    std::uint64_t aSeq = 0, bSeq = 0;  // finds the pair again without touching freed states
    Ref<Collider> a, b;
    Ref<Rigidbody> aBody, bBody;
    Vec3 point, normal, relativeVelocity;  // normal out of b towards a; velocity of b relative to a
};

struct PhysicsWorld::Bullet {
    // Decides which pairs Bullet considers at all (see the header for the rules).
    struct Filter : btOverlapFilterCallback {
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
            Side a = side(static_cast<const btCollisionObject*>(p0->m_clientObject));
            Side b = side(static_cast<const btCollisionObject*>(p1->m_clientObject));
            if (!a.body && !b.body) return false;
            if (a.body == b.body) return false;
            if (a.trigger || b.trigger) return true;
            return a.dynamic || b.dynamic;
        }
        struct Side {
            const BodyState* body = nullptr;
            bool dynamic = false;
            bool trigger = false;
        };
        static Side side(const btCollisionObject* o) {
            if (o->getUserIndex() == kBodyObject) {
                auto* b = static_cast<const BodyState*>(o->getUserPointer());
                return {b, !b->kinematic, false};
            }
            if (o->getUserIndex() == kColliderObject) {
                auto* s = static_cast<const ColliderState*>(o->getUserPointer());
                return {s->body, s->body && !s->body->kinematic, s->trigger};
            }
            return {};
        }
    };

    explicit Bullet(Vec3 gravity) {
        world.getPairCache()->setOverlapFilterCallback(&filter);
        world.setGravity(toBt(gravity));
    }

    btDefaultCollisionConfiguration config{poolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;
};

namespace {

// The message about a pair. The relative velocity is the approach: dynamic bodies as they were
// before the step resolved the contact, kinematic ones as they moved in it.
template <class EventT, class PairT>
EventT eventFor(typename EventT::Kind kind, const PairT& p, bool withVelocity) {
    auto bodyOf = [](const auto* s) { return s->body ? s->body->rb : nullptr; };
    auto velocityOf = [](const auto* s) {
        if (!s->body || !s->body->inWorld) return Vec3{};
        return s->body->kinematic ? fromBt(s->body->body->getLinearVelocity()) : s->body->velocityBefore;
    };
    EventT e;
    e.kind = kind;
    e.aSeq = p.a->seq;
    e.bSeq = p.b->seq;
    e.a = p.a->collider;
    e.b = p.b->collider;
    e.aBody = bodyOf(p.a);
    e.bBody = bodyOf(p.b);
    e.point = p.point;
    e.normal = p.normal;
    if (withVelocity) e.relativeVelocity = velocityOf(p.b) - velocityOf(p.a);
    return e;
}

// The collider state a Bullet object and a compound child index stand for.
template <class State, class Body>
State* resolve(const btCollisionObject* o, int index) {
    if (o->getUserIndex() == kColliderObject) return static_cast<State*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyObject) return nullptr;
    auto* b = static_cast<Body*>(o->getUserPointer());
    if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
    return b->solids.size() == 1 ? b->solids[0] : nullptr;
}

bool isTriggerObject(const btCollisionObject* o) {
    return o->getUserIndex() == kColliderObject && !o->hasContactResponse();
}

// The collider's world pose: its object's, moved by the scaled centre.
Pose worldPose(const Collider& c) {
    const Transform& t = c.transform();
    return {t.transformPoint(c.center), t.rotation()};
}

// The collider's pose in its body's frame, from local transforms only, so that it does not
// change (and the compound is not touched) while the body moves.
Pose poseInBody(const Collider& c, const GameObject& bodyObject) {
    Vec3 p = c.center;
    Quat r{};
    const GameObject* o = c.gameObject();
    while (o && o != &bodyObject) {
        const Transform& t = o->transform();
        p = t.localPosition() + t.localRotation().rotate(p.scaled(t.localScale()));
        r = t.localRotation() * r;
        o = o->parent();
    }
    return {p.scaled(bodyObject.transform().lossyScale()), r};
}

bool describeCollider(const Collider& c, Collider::Shape& shape, std::string& problem) {
    if (!finite(c.center)) {
        problem = "center " + describeVec(c.center) + " is not finite";
        return false;
    }
    return c.describe(c.transform().lossyScale(), shape, problem);
}

}  // namespace

// --- life of the world ---

PhysicsWorld::PhysicsWorld(World& world, Log& log) : world_(world), log_(log) {}

PhysicsWorld::~PhysicsWorld() {
    // Objects go before the engine's physics; whatever is left is unhooked, not touched.
    for (auto& j : joints_) {
        releaseJoint(*j);
        j->joint->state_ = nullptr;
        j->joint->world_ = nullptr;
    }
    joints_.clear();
    for (auto& s : colliders_) {
        if (s->object) bullet_->world.removeCollisionObject(s->object.get());
        s->collider->state_ = nullptr;
        s->collider->world_ = nullptr;
    }
    for (auto& b : bodies_) {
        if (b->inWorld) bullet_->world.removeRigidBody(b->body.get());
        b->rb->state_ = nullptr;
        b->rb->world_ = nullptr;
    }
    colliders_.clear();
    bodies_.clear();
}

PhysicsWorld::Bullet& PhysicsWorld::bullet() {
    if (!bullet_) bullet_ = std::make_unique<Bullet>(gravity_);
    return *bullet_;
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    if (!bullet_) return;
    bullet_->world.setGravity(toBt(g));
    for (auto& b : bodies_)
        if (b->inWorld && b->gravity && !b->kinematic) b->body->setGravity(toBt(g));
}

// --- colliders ---

void PhysicsWorld::addCollider(Collider& c) {
    if (c.state_) return;
    bullet();  // even a collider with bad data: it joins when its fields are fixed
    auto owned = std::make_unique<ColliderState>();
    ColliderState& s = *owned;
    s.collider = &c;
    s.seq = nextSeq_++;
    s.index = colliders_.size();
    s.body = findOwner(c.gameObject());
    c.state_ = &s;
    colliders_.push_back(std::move(owned));
    if (s.body) s.body->parts.push_back(&s);
    attach(s);
}

void PhysicsWorld::removeCollider(Collider& c, bool quiet) {
    ColliderState* s = c.state_;
    if (!s) return;
    if (quiet) {
        // A destructor: the component and its neighbours may be half gone, so nothing of
        // theirs is read; the owner's compound is rebuilt at the next step.
        std::erase_if(pairs_, [s](const Pair& p) { return p.a == s || p.b == s; });
        if (s->object) bullet().world.removeCollisionObject(s->object.get());
        if (s->body) {
            if (s->child >= 0) s->body->compound.removeChildShape(s->btShape.get());
            std::erase(s->body->solids, s);
            std::erase(s->body->parts, s);
            s->body->compoundDirty = true;
        }
    } else {
        endPairsOf(*s);
        detach(*s);
        if (s->body) std::erase(s->body->parts, s);
    }
    c.state_ = nullptr;
    // Swap-remove keeps the list contiguous; the order stays a function of the calls made.
    std::size_t i = s->index;
    if (i + 1 != colliders_.size()) {
        std::swap(colliders_[i], colliders_.back());
        colliders_[i]->index = i;
    }
    colliders_.pop_back();
    if (!quiet) dispatch();
}

PhysicsWorld::BodyState* PhysicsWorld::findOwner(GameObject* object) const {
    for (GameObject* o = object; o; o = o->parent())
        for (auto& comp : o->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && rb->state_) return rb->state_;
    return nullptr;
}

Rigidbody* PhysicsWorld::bodyOf(const ColliderState& s) const { return s.body ? s.body->rb : nullptr; }

bool PhysicsWorld::isValid(const ColliderState& s) const { return s.valid; }

void PhysicsWorld::attach(ColliderState& s) {
    Collider& c = *s.collider;
    Collider::Shape shape;
    std::string problem;
    s.center = c.center;
    s.trigger = c.isTrigger;
    if (!describeCollider(c, shape, problem)) {
        if (problem != s.problem)
            log_.error(className(c) + " on '" + c.gameObject()->path() + "': " + problem + "; it is left out of physics");
        s.problem = problem;
        s.valid = false;
        return;
    }
    s.problem.clear();
    s.shape = shape;
    s.btShape = makeShape(shape);
    s.valid = true;
    if (s.body && !s.trigger) {
        s.body->solids.push_back(&s);
        rebuildCompound(*s.body);
        return;
    }
    s.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *s.object;
    o.setCollisionShape(s.btShape.get());
    o.setUserIndex(kColliderObject);
    o.setUserPointer(&s);
    int flags = s.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0;
    if (s.body) {
        // A trigger riding on a body: moved to its transform every step.
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        o.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    }
    o.setCollisionFlags(flags);
    s.pose = worldPose(c);
    o.setWorldTransform(toBt(s.pose));
    bullet().world.addCollisionObject(&o, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void PhysicsWorld::detach(ColliderState& s) {
    if (s.object) {
        bullet().world.removeCollisionObject(s.object.get());
        s.object.reset();
    }
    if (s.child >= 0 && s.body) {
        std::erase(s.body->solids, &s);
        s.child = -1;
        rebuildCompound(*s.body);
    }
    s.btShape.reset();
    s.valid = false;
}

void PhysicsWorld::syncCollider(ColliderState& s) {
    Collider& c = *s.collider;
    Collider::Shape shape;
    std::string problem;
    bool ok = describeCollider(c, shape, problem);
    bool centerMoved = !same(c.center.x, s.center.x) || !same(c.center.y, s.center.y) || !same(c.center.z, s.center.z);
    bool changed = ok != s.valid || centerMoved || c.isTrigger != s.trigger ||
                   (ok ? !(shape == s.shape) : problem != s.problem);
    if (changed) {
        detach(s);
        attach(s);
        return;
    }
    if (!s.valid) return;
    if (s.object) {
        Pose p = worldPose(c);
        if (p == s.pose) return;
        s.pose = p;
        s.object->setWorldTransform(toBt(p));
        return;
    }
    Pose p = poseInBody(c, *s.body->rb->gameObject());
    if (p == s.pose) return;
    s.pose = p;
    s.body->compound.updateChildTransform(s.child, toBt(p));
    s.body->body->activate(true);
}

// --- bodies ---

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.state_) return;
    auto owned = std::make_unique<BodyState>();
    BodyState& b = *owned;
    b.rb = &rb;
    b.index = bodies_.size();
    btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &b.compound);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setUserIndex(kBodyObject);
    b.body->setUserPointer(&b);
    b.pose = poseOf(rb.transform());
    b.body->setWorldTransform(toBt(b.pose));
    b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
    rb.state_ = &b;
    bodies_.push_back(std::move(owned));
    bullet();
    applyBodySettings(b, true);

    // Take over the colliders below that now have this body as their nearest.
    std::vector<Collider*> below;
    rb.gameObject()->getComponentsInChildren(below, true);
    for (Collider* c : below) {
        ColliderState* s = c->state_;
        if (!s || s->body == &b || findOwner(c->gameObject()) != &b) continue;
        detach(*s);
        if (s->body) std::erase(s->body->parts, s);
        s->body = &b;
        b.parts.push_back(s);
        attach(*s);
    }
    b.body->setLinearVelocity(toBt(rb.pendingVelocity_));
    b.body->setAngularVelocity(toBt(rb.pendingAngular_));
}

void PhysicsWorld::removeBody(Rigidbody& rb, bool quiet) {
    BodyState* b = rb.state_;
    if (!b) return;
    rb.state_ = nullptr;  // so that findOwner passes it by
    if (!quiet) {
        rb.pendingVelocity_ = fromBt(b->body->getLinearVelocity());
        rb.pendingAngular_ = fromBt(b->body->getAngularVelocity());
    }
    std::vector<ColliderState*> parts = std::move(b->parts);
    b->parts.clear();
    for (ColliderState* s : parts) {
        if (quiet) {
            // Re-homed at the next step (the change check sees valid == false).
            if (s->object) bullet().world.removeCollisionObject(s->object.get());
            s->object.reset();
            s->child = -1;
            s->body = nullptr;
            s->valid = false;
            continue;
        }
        detach(*s);
        s->body = findOwner(s->collider->gameObject());
        if (s->body) s->body->parts.push_back(s);
        attach(*s);
    }
    b->solids.clear();
    releaseJointsOf(*b);
    if (b->inWorld) bullet().world.removeRigidBody(b->body.get());
    std::size_t i = b->index;
    if (i + 1 != bodies_.size()) {
        std::swap(bodies_[i], bodies_.back());
        bodies_[i]->index = i;
    }
    bodies_.pop_back();
}

void PhysicsWorld::rebuildCompound(BodyState& b) {
    while (b.compound.getNumChildShapes() > 0) b.compound.removeChildShapeByIndex(b.compound.getNumChildShapes() - 1);
    for (std::size_t i = 0; i < b.solids.size(); ++i) {
        ColliderState& s = *b.solids[i];
        s.child = static_cast<int>(i);
        s.pose = poseInBody(*s.collider, *b.rb->gameObject());
        b.compound.addChildShape(toBt(s.pose), s.btShape.get());
    }
    b.compoundDirty = false;
    applyBodySettings(b, true);
    if (b.inWorld) bullet().world.updateSingleAabb(b.body.get());
}

void PhysicsWorld::applyBodySettings(BodyState& b, bool force) {
    const Rigidbody& rb = *b.rb;
    bool kinematicChanged = rb.isKinematic != b.kinematic || !b.inWorld;
    if (!force && !kinematicChanged && same(rb.mass, b.mass) && rb.useGravity == b.gravity && same(rb.drag, b.drag) &&
        same(rb.angularDrag, b.angularDrag) && rb.freezeMask() == b.freeze)
        return;
    btRigidBody& body = *b.body;
    if (kinematicChanged && b.inWorld) {
        // The pair filter reads kinematic-ness when pairs are made: re-adding renews them.
        bullet().world.removeRigidBody(&body);
        b.inWorld = false;
    }
    b.kinematic = rb.isKinematic;
    b.mass = rb.mass;
    b.gravity = rb.useGravity;
    b.drag = rb.drag;
    b.angularDrag = rb.angularDrag;
    b.freeze = rb.freezeMask();

    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags((body.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                               btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        float mass = rb.mass;
        if (!(mass > 0) || !std::isfinite(mass)) {
            if (!same(mass, b.reportedMass))
                log_.error("Rigidbody on '" + rb.gameObject()->path() + "': mass " + describeNumber(mass) +
                           " is not a positive number; it weighs 1");
            b.reportedMass = mass;
            mass = 1;
        }
        btVector3 inertia(0, 0, 0);
        if (b.solids.size() == 1) b.solids[0]->btShape->calculateLocalInertia(mass, inertia);
        else if (!b.solids.empty()) b.compound.calculateLocalInertia(mass, inertia);
        body.setCollisionFlags(body.getCollisionFlags() &
                               ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT));
        body.setMassProps(mass, inertia);
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.setFlags(b.gravity ? body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY : body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    auto axis = [&](unsigned bit) { return (b.freeze & bit) ? btScalar(0) : btScalar(1); };
    const btVector3 linear(axis(1), axis(2), axis(4)), angular(axis(8), axis(16), axis(32));
    body.setLinearFactor(linear);
    body.setAngularFactor(angular);
    body.setLinearVelocity(body.getLinearVelocity() * linear);
    body.setAngularVelocity(body.getAngularVelocity() * angular);
    b.dampingStep = -1;  // recomputed for the step's length
    body.updateInertiaTensor();
    if (!b.inWorld) {
        bullet().world.addRigidBody(&body, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b.inWorld = true;
    }
    body.setGravity(b.gravity && !b.kinematic ? toBt(gravity_) : btVector3(0, 0, 0));
}

void PhysicsWorld::syncBody(BodyState& b) {
    if (b.compoundDirty) rebuildCompound(b);
    applyBodySettings(b, false);
    Pose p = poseOf(b.rb->transform());
    if (p == b.pose) return;
    b.pose = p;
    // Kinematic: Bullet derives the velocity from the last pose. Dynamic: code moved it, a teleport.
    b.body->setWorldTransform(toBt(p));
    if (!b.kinematic) {
        b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
        b.body->activate(true);
    }
}

void PhysicsWorld::writeBack(BodyState& b) {
    if (b.kinematic || !b.body->isActive()) return;
    const btTransform& t = b.body->getWorldTransform();
    Transform& tr = b.rb->transform();
    tr.setPosition(fromBt(t.getOrigin()));
    tr.setRotation(fromBt(t.getRotation()));
    b.pose = poseOf(tr);  // as read back, so that only a move by code differs next step
}

namespace {
// Bullet damps by (1 - d)^dt per step; drag is per second and linear in the step.
btScalar dampingFor(float drag, double dt) {
    if (!(drag > 0)) return 0;
    double keep = 1 - drag * dt;
    if (keep <= 0) return 1;
    return btScalar(1 - std::pow(keep, 1 / dt));
}
}  // namespace

Vec3 PhysicsWorld::velocity(const BodyState& b) const { return fromBt(b.body->getLinearVelocity()); }

void PhysicsWorld::setVelocity(BodyState& b, Vec3 v) {
    if (b.kinematic) return;
    // A frozen axis takes no velocity, set by code or not.
    b.body->setLinearVelocity(toBt(v) * b.body->getLinearFactor());
    b.body->activate(true);
}

Vec3 PhysicsWorld::angularVelocity(const BodyState& b) const { return fromBt(b.body->getAngularVelocity()); }

void PhysicsWorld::setAngularVelocity(BodyState& b, Vec3 v) {
    if (b.kinematic) return;
    b.body->setAngularVelocity(toBt(v) * b.body->getAngularFactor());
    b.body->activate(true);
}

void PhysicsWorld::addForce(BodyState& b, Vec3 f, ForceMode mode) {
    if (b.kinematic) return;
    btRigidBody& body = *b.body;
    btScalar mass = body.getInvMass() > 0 ? 1 / body.getInvMass() : 0;
    switch (mode) {
    case ForceMode::Force: body.applyCentralForce(toBt(f)); break;
    case ForceMode::Acceleration: body.applyCentralForce(toBt(f) * mass); break;
    case ForceMode::Impulse: body.applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange:
        body.setLinearVelocity((body.getLinearVelocity() + toBt(f)) * body.getLinearFactor());
        break;
    }
    body.activate(true);
}

// --- the step ---

void PhysicsWorld::step(double dt) {
    ++steps_;
    if (!bullet_ || !(dt > 0)) return;
    for (auto& b : bodies_) {
        syncBody(*b);
        if (b->dampingStep != dt) {
            b->body->setDamping(dampingFor(b->drag, dt), dampingFor(b->angularDrag, dt));
            b->dampingStep = dt;
        }
    }
    for (std::size_t i = 0; i < colliders_.size(); ++i) syncCollider(*colliders_[i]);
    for (auto& j : joints_) syncJoint(*j, dt);
    for (auto& b : bodies_) b->velocityBefore = fromBt(b->body->getLinearVelocity());
    bullet_->world.stepSimulation(btScalar(dt), 0, btScalar(dt));
    breakJoints();
    for (auto& b : bodies_) writeBack(*b);
    collectPairs();
    dispatch();
}

void PhysicsWorld::syncTransforms() {
    if (!bullet_) return;
    for (auto& b : bodies_) syncBody(*b);
    for (std::size_t i = 0; i < colliders_.size(); ++i) syncCollider(*colliders_[i]);
    bullet_->world.updateAabbs();
}

// --- contacts ---

void PhysicsWorld::collectPairs() {
    scratch_.clear();
    btCollisionDispatcher& d = bullet_->dispatcher;
    for (int i = 0; i < d.getNumManifolds(); ++i) {
        const btPersistentManifold* m = d.getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& p = m->getContactPoint(j);
            auto* a = resolve<ColliderState, BodyState>(m->getBody0(), p.m_index0);
            auto* b = resolve<ColliderState, BodyState>(m->getBody1(), p.m_index1);
            if (!a || !b || a == b) continue;
            Pair pair;
            pair.trigger = a->trigger || b->trigger;
            // Triggers report true overlap; solids keep Bullet's contact hysteresis.
            if (pair.trigger && p.getDistance() >= 0) continue;
            pair.a = a;
            pair.b = b;
            pair.point = fromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * btScalar(0.5));
            pair.normal = fromBt(p.m_normalWorldOnB);
            pair.depth = float(p.getDistance());
            if (a->seq > b->seq) {
                std::swap(pair.a, pair.b);
                pair.normal = pair.normal * -1;
            }
            scratch_.push_back(pair);
        }
    }
    auto key = [](const Pair& p) { return std::make_tuple(p.a->seq, p.b->seq, p.trigger); };
    std::sort(scratch_.begin(), scratch_.end(), [&](const Pair& x, const Pair& y) {
        return key(x) != key(y) ? key(x) < key(y) : x.depth < y.depth;
    });
    // One entry per pair: the deepest contact, first after sorting.
    scratch_.erase(std::unique(scratch_.begin(), scratch_.end(),
                               [&](const Pair& x, const Pair& y) { return key(x) == key(y); }),
                   scratch_.end());

    auto makeEvent = [&](Event::Kind kind, const Pair& p) { events_.push_back(eventFor<Event>(kind, p, true)); };
    // Merge the sorted lists: in both, a stay; only now, an enter; only before, an exit.
    std::size_t i = 0, j = 0;
    while (i < pairs_.size() || j < scratch_.size()) {
        if (j == scratch_.size() || (i < pairs_.size() && key(pairs_[i]) < key(scratch_[j]))) {
            const Pair& gone = pairs_[i++];
            if (gone.known) makeEvent(gone.trigger ? Event::TriggerExit : Event::CollisionExit, gone);
        } else if (i == pairs_.size() || key(scratch_[j]) < key(pairs_[i])) {
            makeEvent(scratch_[j].trigger ? Event::TriggerEnter : Event::CollisionEnter, scratch_[j]);
            ++j;
        } else {
            scratch_[j].known = pairs_[i].known;
            if (scratch_[j].trigger) makeEvent(Event::TriggerStay, scratch_[j]);
            ++i;
            ++j;
        }
    }
    pairs_.swap(scratch_);
}

void PhysicsWorld::endPairsOf(ColliderState& s) {
    for (const Pair& p : pairs_)
        if ((p.a == &s || p.b == &s) && p.known && !shuttingDown_)
            events_.push_back(eventFor<Event>(p.trigger ? Event::TriggerExit : Event::CollisionExit, p, false));
    std::erase_if(pairs_, [&s](const Pair& p) { return p.a == &s || p.b == &s; });
}

void PhysicsWorld::dispatch() {
    if (dispatching_) return;  // the running loop below delivers what was added
    dispatching_ = true;
    // Bounded: removals add at most the pairs they end, and nothing pairs again until a step.
    constexpr std::size_t kLimit = 1u << 20;
    for (std::size_t i = 0; i < events_.size() && i < kLimit; ++i) {
        Event e = events_[i];  // copied: delivery may grow the list
        deliver(e);
    }
    events_.clear();
    dispatching_ = false;
}

namespace {

using Call = void (*)(Component&, Collider& other, const Collision* c);

// Every live component of `object` (and of the body's object, when it is another one) hears it.
void sendTo(World& world, GameObject* object, Ref<Collider> other, Call call, const Collision* c) {
    auto reachable = [&](GameObject* o) {
        Scene* s = o ? o->scene() : nullptr;
        return o && !o->isDestroying() && o->activeInHierarchy() && (s == &world.activeScene() || s == &world.keptScene());
    };
    if (!reachable(object)) return;
    Ref<GameObject> ref = object;
    for (std::size_t i = 0;; ++i) {
        GameObject* o = ref.get();
        Collider* oc = other.get();
        if (!o || !oc || i >= o->components().size()) return;
        Component& comp = *o->components()[i];
        if (comp.isActiveAndEnabled()) call(comp, *oc, c);
    }
}

}  // namespace

void PhysicsWorld::deliver(Event& e) {
    if (shuttingDown_ || !e.a || !e.b) return;
    bool enter = e.kind == Event::TriggerEnter || e.kind == Event::CollisionEnter;
    if (enter || e.kind == Event::TriggerStay) {
        // Skipped when the pair ended since it was collected (a side left the world).
        bool trigger = e.kind != Event::CollisionEnter;
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), std::make_tuple(e.aSeq, e.bSeq, trigger),
                                   [](const Pair& p, const std::tuple<std::uint64_t, std::uint64_t, bool>& k) {
                                       return std::make_tuple(p.a->seq, p.b->seq, p.trigger) < k;
                                   });
        if (it == pairs_.end() || it->a->seq != e.aSeq || it->b->seq != e.bSeq || it->trigger != trigger) return;
        if (enter) it->known = true;
    }
    Call call = nullptr;
    switch (e.kind) {
    case Event::TriggerEnter: call = [](Component& c, Collider& o, const Collision*) { c.onTriggerEnter(o); }; break;
    case Event::TriggerStay: call = [](Component& c, Collider& o, const Collision*) { c.onTriggerStay(o); }; break;
    case Event::TriggerExit: call = [](Component& c, Collider& o, const Collision*) { c.onTriggerExit(o); }; break;
    case Event::CollisionEnter: call = [](Component& c, Collider&, const Collision* k) { c.onCollisionEnter(*k); }; break;
    case Event::CollisionExit: call = [](Component& c, Collider&, const Collision* k) { c.onCollisionExit(*k); }; break;
    }
    // Side a hears of b, then side b of a; each side's object, then its body's object.
    for (int side = 0; side < 2; ++side) {
        Collider* self = (side == 0 ? e.a : e.b).get();
        Collider* other = (side == 0 ? e.b : e.a).get();
        if (!self || !other) return;
        Collision c;
        c.collider = other;
        c.gameObject = other->gameObject();
        c.rigidbody = (side == 0 ? e.bBody : e.aBody).get();
        c.point = e.point;
        c.normal = side == 0 ? e.normal : e.normal * -1;
        c.relativeVelocity = side == 0 ? e.relativeVelocity : e.relativeVelocity * -1;
        Ref<Collider> otherRef = other;
        GameObject* own = self->gameObject();
        Rigidbody* body = (side == 0 ? e.aBody : e.bBody).get();
        GameObject* bodyObject = body ? body->gameObject() : nullptr;
        sendTo(world_, own, otherRef, call, &c);
        if (bodyObject && bodyObject != own) sendTo(world_, bodyObject, otherRef, call, &c);
    }
}

// --- queries ---

// --- joints ---

void PhysicsWorld::addJoint(Joint& j) {
    if (j.state_) return;
    auto owned = std::make_unique<JointState>();
    owned->joint = &j;
    owned->index = joints_.size();
    j.state_ = owned.get();
    joints_.push_back(std::move(owned));
}

void PhysicsWorld::removeJoint(Joint& j) {
    JointState* s = j.state_;
    if (!s) return;
    releaseJoint(*s);
    j.state_ = nullptr;
    std::size_t i = s->index;
    if (i + 1 != joints_.size()) {
        std::swap(joints_[i], joints_.back());
        joints_[i]->index = i;
    }
    joints_.pop_back();
}

bool PhysicsWorld::isHolding(const JointState& s) const { return s.constraint && s.constraint->isEnabled(); }

void PhysicsWorld::releaseJoint(JointState& s) {
    if (s.constraint && bullet_) bullet_->world.removeConstraint(s.constraint.get());
    s.constraint.reset();
    s.a = s.b = nullptr;
}

void PhysicsWorld::releaseJointsOf(const BodyState& b) {
    for (auto& j : joints_)
        if (j->a == b.body.get() || j->b == b.body.get()) releaseJoint(*j);
}

// Takes hold when both bodies are in the world (again, or other ones), from their poses now.
void PhysicsWorld::syncJoint(JointState& s, double dt) {
    Joint& j = *s.joint;
    auto live = [](const Rigidbody* rb) -> btRigidBody* {
        const BodyState* st = rb ? rb->state_ : nullptr;
        return st && st->inWorld ? st->body.get() : nullptr;
    };
    const Rigidbody* own = j.gameObject()->getComponent<Rigidbody>();
    btRigidBody* a = live(own);
    // A connected body once set and now gone holds nothing: the part is not pinned to the world instead.
    btRigidBody* b = j.connectedBody.isSet() ? live(j.connectedBody.get()) : &btTypedConstraint::getFixedBody();
    if (!a || !b || a == b) {
        releaseJoint(s);
        return;
    }
    const float limit = std::min(j.breakForce, j.breakTorque);
    const float threshold = std::isnan(limit) || limit < 0 ? 0 : float(limit * dt);
    if (s.constraint && s.a == a && s.b == b) {
        if (s.threshold != threshold) s.constraint->setBreakingImpulseThreshold(threshold);
        s.threshold = threshold;
        return;
    }
    releaseJoint(s);
    const Transform& t = j.transform();
    const Vec3 pivot = j.anchor.scaled(t.lossyScale());  // in a's frame (the body's origin is the object's)
    const btTransform inA(btQuaternion::getIdentity(), toBt(pivot));
    const btTransform inB = b->getWorldTransform().inverse() * a->getWorldTransform() * inA;
    if (j.kind() == Joint::Kind::Hinge) {
        Vec3 axis = j.hingeAxis();
        if (!finite(axis) || (axis.x == 0 && axis.y == 0 && axis.z == 0)) axis = {1, 0, 0};
        const btVector3 axisA = toBt(axis).normalized();
        const btVector3 axisB = inB.getBasis() * axisA;
        s.constraint = std::make_unique<btHingeConstraint>(*a, *b, inA.getOrigin(), inB.getOrigin(), axisA, axisB);
    } else {
        s.constraint = std::make_unique<btFixedConstraint>(*a, *b, inA, inB);
    }
    s.constraint->setBreakingImpulseThreshold(threshold);
    s.threshold = threshold;
    s.a = a;
    s.b = b;
    a->activate(true);
    if (b != &btTypedConstraint::getFixedBody()) b->activate(true);
    bullet().world.addConstraint(s.constraint.get(), true);
}

void PhysicsWorld::breakJoints() {
    for (auto& s : joints_) {
        if (!s->constraint || s->constraint->isEnabled()) continue;
        releaseJoint(*s);
        Joint& j = *s->joint;
        j.broken_ = true;
        log_.info("Joint broke: " + j.gameObject()->name() + " (" + className(j) + ")");
        world_.destroy(&j);
    }
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out, bool includeTriggers) {
    return raycast(origin, direction, maxDistance, out, {}, includeTriggers);
}

bool PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& out,
                           const std::function<bool(const GameObject&)>& skip, bool includeTriggers) {
    out = {};
    float length = direction.length();
    if (!bullet_ || !(length > 0) || !(maxDistance > 0) || !finite(origin) || !std::isfinite(length)) return false;
    // Bullet wants an end point; an unbounded ray stops a long way out.
    float reach = std::min(maxDistance, 1e6f);
    Vec3 dir = direction * (1 / length);

    struct Nearest : btCollisionWorld::ClosestRayResultCallback {
        using ClosestRayResultCallback::ClosestRayResultCallback;
        bool triggers = false;
        int child = -1;
        const std::function<bool(const GameObject&)>* skip = nullptr;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
            if (!triggers && isTriggerObject(o)) return false;
            if (*skip) {
                const GameObject* owner = nullptr;
                if (o->getUserIndex() == kColliderObject)
                    owner = static_cast<const ColliderState*>(o->getUserPointer())->collider->gameObject();
                else if (o->getUserIndex() == kBodyObject)
                    owner = static_cast<const BodyState*>(o->getUserPointer())->rb->gameObject();
                if (owner && (*skip)(*owner)) return false;
            }
            return ClosestRayResultCallback::needsCollision(proxy);
        }
        btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
            // Only nearer hits arrive here, so the last one is the nearest; its child is the part.
            child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
            return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
        }
    };
    btVector3 from = toBt(origin), to = toBt(origin + dir * reach);
    Nearest cb(from, to);
    cb.triggers = includeTriggers;
    cb.skip = &skip;
    bullet_->world.rayTest(from, to, cb);
    if (!cb.hasHit()) return false;
    ColliderState* s = resolve<ColliderState, BodyState>(cb.m_collisionObject, cb.child);
    if (!s) return false;
    out.collider = s->collider;
    out.point = fromBt(cb.m_hitPointWorld);
    out.normal = fromBt(cb.m_hitNormalWorld.normalized());
    out.distance = float(cb.m_closestHitFraction) * reach;
    return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, bool includeTriggers) {
    std::vector<Collider*> out;
    if (!bullet_ || !(radius >= 0) || !finite(center) || !std::isfinite(radius)) return out;
    btSphereShape sphere(radius);
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));

    struct Touching : btCollisionWorld::ContactResultCallback {
        const btCollisionObject* probe = nullptr;
        bool triggers = false;
        std::vector<ColliderState*> found;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!triggers && isTriggerObject(static_cast<const btCollisionObject*>(proxy->m_clientObject))) return false;
            return ContactResultCallback::needsCollision(proxy);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            if (cp.getDistance() > 0) return 0;
            bool probeFirst = w0->getCollisionObject() == probe;
            const btCollisionObject* o = probeFirst ? w1->getCollisionObject() : w0->getCollisionObject();
            if (auto* s = resolve<ColliderState, BodyState>(o, probeFirst ? index1 : index0)) found.push_back(s);
            return 0;
        }
    };
    Touching cb;
    cb.probe = &probe;
    cb.triggers = includeTriggers;
    bullet_->world.contactTest(&probe, cb);
    std::sort(cb.found.begin(), cb.found.end(), [](const ColliderState* x, const ColliderState* y) { return x->seq < y->seq; });
    cb.found.erase(std::unique(cb.found.begin(), cb.found.end()), cb.found.end());
    out.reserve(cb.found.size());
    for (ColliderState* s : cb.found) out.push_back(s->collider);
    return out;
}

}  // namespace engine
