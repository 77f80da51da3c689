/*
 * Sends a NavMeshAgent from waypoint to waypoint: start looks up the agent and gives it the first
 * destination, update watches for arrival and gives the next. Without an agent or waypoints it
 * does nothing.
 */
#include "platform/navigation/CrowdWalker.h"

#include "platform/core/GameObject.h"

namespace engine {

TRELLIS_REGISTER(CrowdWalker)
void CrowdWalker::bind(ClassBuilder<CrowdWalker>& b) {
    b.field("waypoints", &CrowdWalker::waypoints)
        .field("loop", &CrowdWalker::loop)
        .field("arriveDistance", &CrowdWalker::arriveDistance)
        .field("currentWaypoint", &CrowdWalker::currentWaypoint)
        .field("isWalking", &CrowdWalker::isWalking);
    b.op("stopWalking", &CrowdWalker::stopWalking);
}

void CrowdWalker::start() {
    agent_ = gameObject()->getComponent<NavMeshAgent>();
    if (isWalking) headFor(currentWaypoint);
}

void CrowdWalker::headFor(int index) {
    // A refused index leaves both currentWaypoint and the agent's destination as they were.
    if (!agent_ || waypoints.empty() || index < 0 || index >= static_cast<int>(waypoints.size())) return;
    currentWaypoint = index;
    agent_->setDestination(waypoints[static_cast<std::size_t>(index)]);
}

void CrowdWalker::update() {
    if (!isWalking || !agent_ || waypoints.empty()) return;
    // The remainder keeps the index inside a route that is shorter than currentWaypoint: 7 on a
    // route of 5 points reads point 2.
    const std::size_t i = static_cast<std::size_t>(currentWaypoint) % waypoints.size();
    const Vec3 to = waypoints[i] - transform().position();
    // Measured over the ground only, in squares: a waypoint above or below the agent still counts
    // as reached.
    if (to.x * to.x + to.z * to.z > arriveDistance * arriveDistance) return;
    const int next = currentWaypoint + 1;
    if (next < static_cast<int>(waypoints.size())) headFor(next);
    else if (loop) headFor(0);
    else isWalking = false;
}

void CrowdWalker::stopWalking() {
    isWalking = false;
    if (agent_) agent_->resetPath();
}

}  // namespace engine
