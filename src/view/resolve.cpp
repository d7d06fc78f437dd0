/*
 * Gives each resolved box an identity and hands it to its node: children mix their parent's id
 * with their slot, keyed children mix a fixed constant with a hash of their key, and the root
 * takes a fixed seed. All three paths pass through resolveInto.
 */
#include "view/resolve.h"

#include "view/nodes.h"

namespace velbrin::view {

std::uint64_t mixId(std::uint64_t a, std::uint64_t b) {
    // splitmix64 over the pair: cheap, and a child's identity differs from its siblings'.
    std::uint64_t z = a ^ (b + 0x9E3779B97F4A7C15ull + (a << 6) + (a >> 2));
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

std::uint64_t hashKey(const std::string& key) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a
    for (unsigned char c : key) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

void Resolver::resolveInto(Box& box, const View& view, const ViewEnv& env, std::uint64_t id) {
    // An empty view gets the shared empty node, so node is never null when resolve runs below.
    box.node = view.empty() ? &EmptyNode::instance() : view.node();
    box.env = env;
    box.id = id;
    // Env and id are set first because the node's resolve reads them when it adds its own
    // children.
    box.node->resolve(box, *this);
}

void Resolver::addChild(Box& parent, const View& view, const ViewEnv& env) {
    addChild(parent, view, env, parent.kids.size());
}

void Resolver::addChild(Box& parent, const View& view, const ViewEnv& env, std::size_t slot) {
    parent.kids.emplace_back();
    resolveInto(parent.kids.back(), view, env, mixId(parent.id, static_cast<std::uint64_t>(slot) + 1));
}

void Resolver::addKeyedChild(Box& parent, const View& view, const ViewEnv& env, const std::string& key) {
    // Keys are global: the identity survives the view moving elsewhere in the tree.
    parent.kids.emplace_back();
    resolveInto(parent.kids.back(), view, env, mixId(0xC0FFEE, hashKey(key)));
}

Box Resolver::makeRoot(const View& view, const ViewEnv& env) {
    Box root;
    resolveInto(root, view, env, 0x5EED);
    return root;
}

}  // namespace velbrin::view
