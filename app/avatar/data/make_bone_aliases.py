#!/usr/bin/env python3
"""Writes BoneAliasData.h, the compiled-in bone alias vocabulary, next to this script.

The vocabulary is built from anatomy and common naming habits: for each bone group a list of
stems (anatomical names and their usual spellings, numbered forms, separated forms), each put
into the usual side forms ("{side}hand", "{side}_hand", "hand_{side}", "hand{side}"), most common
first. The matcher takes the first alias that names a rig bone, so ambiguous aliases (a bare
"leg", a thumb joint numbered from zero) come last in their lists. Each list is cut at its
length in the table below; the shipped header is what the build uses, this script only keeps it
reproducible:

    python3 app/avatar/data/make_bone_aliases.py
"""

import pathlib

P = "{side}"  # the side placeholder (BoneNameLiterals::kSidePlaceholder)
SIDE_FORMS = (P + "{w}", P + "_{w}", "{w}_" + P, "{w}" + P)


def sided(stems, forms=SIDE_FORMS):
    """Every stem in every side form, stem by stem, in order."""
    return [f.replace("{w}", w) for w in stems for f in forms]


def numbered(stem, numbers, styles=("{s}{n}", "{s}_{n}", "{s}0{n}", "{s}_0{n}")):
    return [style.format(s=stem, n=n) for style in styles for n in numbers]


def take(aliases, count):
    """The first `count` distinct aliases, in order (the list must be long enough)."""
    out = []
    for a in aliases:
        if a not in out:
            out.append(a)
    assert len(out) >= count, (len(out), count, aliases[:3])
    return out[:count]


# ---- centre groups (no side placeholder) --------------------------------------------------------

HIPS = [
    "hips", "hip", "pelvis", "hips_01", "hip_01", "pelvis_01", "hipsbone", "hips_bone",
    "hip_bone", "pelvisbone", "pelvis_bone", "c_hips", "c_hip", "c_pelvis", "hips_c",
    "pelvis_c", "m_hips", "m_pelvis", "hips_m", "cog", "center_of_gravity", "centerofgravity",
    "center", "centre", "centerofmass", "center_of_mass", "root_hips", "hips_root",
    "pelvis_root",
]

# Every segment of a spine chain, hips and neck excluded; the second neck segment ("Neck1" of
# our own skeleton) is matched with the spine chain, from the top.
SPINE = (
    ["spine"] + numbered("spine", range(0, 6))
    + ["chest"] + numbered("chest", range(1, 4))
    + ["upperchest", "upper_chest", "chestupper", "chest_upper", "lowerchest", "lower_chest"]
    + ["torso"] + numbered("torso", range(1, 4))
    + ["uppertorso", "upper_torso", "lowertorso", "lower_torso", "mid_torso"]
    + ["back", "back1", "back2", "back3", "back_1", "back_2", "back_3"]
    + ["lowerback", "lower_back", "upperback", "upper_back", "midback", "mid_back"]
    + ["abdomen", "abdomen1", "abdomen2", "abdomen_1", "abdomen_2", "abdomenupper",
       "abdomen_upper", "abdomenlower", "abdomen_lower", "abs", "belly", "stomach", "waist"]
    + ["spine_lower", "spine_low", "spine_middle", "spine_mid", "spine_upper", "spine_high",
       "spine_top", "spinelower", "spinemid", "spinemiddle", "spineupper", "spinetop",
       "lowerspine", "lower_spine", "midspine", "mid_spine", "middlespine", "upperspine",
       "upper_spine"]
    + ["lumbar", "lumbar1", "lumbar2", "lumbar_1", "lumbar_2", "thoracic", "thoracic1",
       "thoracic2", "thoracic_1", "thoracic_2", "thorax", "ribcage", "rib_cage", "ribs"]
    + ["c_spine", "spine_c", "m_spine", "spine_m", "c_spine_01", "c_spine_02", "c_spine_03",
       "c_chest", "chest_c", "m_chest", "c_torso"]
    + ["neck1", "neck_1", "upperneck", "upper_neck", "neckupper", "neck_upper"]
)

NECK = [
    "neck", "neck0", "neck_0", "neck00", "neck_00", "neck01", "neck_01", "neckbase",
    "neck_base", "lowerneck", "lower_neck", "neck_lower", "necklower", "neckbone", "neck_bone",
    "neck_joint", "neckjoint", "cervical", "cervical1", "cervical_1", "c_neck", "neck_c",
    "m_neck", "neck_m", "c_neck_01",
]

HEAD = [
    "head", "head1", "head_1", "head01", "head_01", "headbone", "head_bone", "head_joint",
    "headjoint", "skull", "skull_base", "skullbase", "cranium", "c_head", "head_c", "m_head",
    "head_m", "head_base", "headbase",
]

# ---- sided groups ----------------------------------------------------------------------------------

SHOULDER = sided(["shoulder", "clavicle", "collar", "collarbone", "collar_bone", "clav",
                  "scapula", "shoulder_blade", "shoulderblade"]) + [P + "_shoulder_01"]
UPPER_ARM = sided(["arm", "upperarm", "upper_arm", "uparm", "up_arm", "arm_upper", "armupper",
                   "humerus", "arm1", "arm_01"]) + [P + "bicep", P + "_bicep", "bicep_" + P]
LOWER_ARM = sided(["forearm", "fore_arm", "lowerarm", "lower_arm", "loarm", "lo_arm",
                   "arm_lower", "armlower", "elbow", "ulna"]) + [P + "radius", P + "_radius"]
HAND = sided(["hand", "wrist", "palm", "hand1", "hand_01", "hand_root"]) + [
    P + "wristbone", P + "_wrist_bone"]
UPPER_LEG = sided(["upleg", "up_leg", "upperleg", "upper_leg", "thigh", "femur", "leg_upper",
                   "legupper", "hip", "leg1", "leg_01", "thighbone"]) + [P + "_thigh_01"]
LOWER_LEG = sided(["leg", "lowerleg", "lower_leg", "loleg", "lo_leg", "leg_lower", "leglower",
                   "calf", "shin", "knee", "tibia"])
FOOT = sided(["foot", "ankle", "foot1", "foot_01", "heel", "tarsus"]) + [
    P + "footbone", P + "_foot_bone", P + "feet"]
TOES = sided(["toebase", "toe_base", "toes", "toe", "ball", "toe1", "toe_01", "forefoot",
              "ball_of_foot", "metatarsal"]) + [P + "toesbase", P + "_toes_base"]

# The four aliases that stand in two lists: a bare "leg" is the upper leg in some rigs and the
# lower leg in others (ours); an IK chain named after the leg has its root at the thigh and its
# effector at the foot; thumbs numbered from zero shift the joint numbers by one.
SHARED_LEG = P + "leg"
SHARED_LEG_IK = P + "_leg_ik"
SHARED_THUMB1 = P + "thumb1"
SHARED_THUMB2 = P + "thumb2"

JOINT_WORDS = {1: "proximal", 2: "intermediate", 3: "distal"}


def finger_stems(names, n):
    """Stems of joint n (1-3) of a finger known by `names` (the first is ours): our own form and
    the usual numbered and anatomical ones first, other names of the finger next, rarer
    spellings last."""
    main, joint = names[0], JOINT_WORDS[n]
    stems = [f"hand{main}{n}", f"hand_{main}_{n}", f"{main}{n}", f"{main}_{n}",
             f"{main}_{joint}", f"{main}{joint}"]
    for other in names[1:]:
        stems += [f"{other}{n}", f"{other}_{n}"]
    stems += [f"hand_{main}{n}", f"{main}0{n}", f"{main}_0{n}", f"{main}finger{n}",
              f"{main}_finger_{n}"]
    return stems


def finger(names, n, count, tail=()):
    """`count` distinct aliases of joint n, the given tail aliases last."""
    body = [a for a in sided(finger_stems(names, n)) if a not in tail]
    return take(body, count - len(tail)) + list(tail)


# (group key suffix, HumanBodyBones member of the left bone, stored aliases, distinct aliases)
def build_groups():
    centre = [
        ("hips", "Hips", take(HIPS, 29), 29),
        ("spine", None, take(SPINE, 138), 138),
        ("neck", "Neck", take(NECK, 25), 25),
        ("head", "Head", take(HEAD, 19), 19),
    ]
    sided_groups = [
        ("shoulder", "Shoulder", take(SHOULDER, 37), 38),
        ("upper_arm", "UpperArm", take(UPPER_ARM, 43), 43),
        ("lower_arm", "LowerArm", take(LOWER_ARM, 42), 42),
        ("hand", "Hand", take(HAND, 26), 27),
        ("upper_leg", "UpperLeg", take(UPPER_LEG, 49) + [SHARED_LEG, SHARED_LEG_IK], 51),
        ("lower_leg", "LowerLeg", take(LOWER_LEG, 43), 43),
        ("foot", "Foot", take(FOOT, 27) + [SHARED_LEG_IK], 29),
        ("toes", "Toes", take(TOES, 38), 39),
        ("thumb.proximal", "ThumbProximal", finger(["thumb"], 1, 36), 36),
        ("thumb.intermediate", "ThumbIntermediate",
         finger(["thumb"], 2, 37, tail=(SHARED_THUMB1,)), 37),
        ("thumb.distal", "ThumbDistal", finger(["thumb"], 3, 36, tail=(SHARED_THUMB2,)), 36),
    ]
    finger_names = [("index", "Index", ["index", "pointer", "forefinger"]),
                    ("middle", "Middle", ["middle", "mid"]),
                    ("ring", "Ring", ["ring", "annular"]),
                    ("little", "Little", ["pinky", "little", "pinkie", "small"])]
    stored = {"index": (39, 40, 40), "middle": (40, 40, 39), "ring": (40, 41, 40),
              "little": (42, 43, 42)}
    joints = ["proximal", "intermediate", "distal"]
    members = ["Proximal", "Intermediate", "Distal"]
    for key, member, names in finger_names:
        for j in range(3):
            count = stored[key][j]
            sided_groups.append((f"{key}.{joints[j]}", member + members[j],
                                 finger(names, j + 1, count - 1), count))
    groups = []
    for key, member, aliases, count in centre:
        assert len(aliases) == count
        groups.append((f"bone.{key}", member, aliases))
    for key, member, aliases, count in sided_groups:
        # One list entry is held twice where the table's length is one above its distinct count;
        # the expansion drops the repeat.
        if len(aliases) + 1 == count:
            aliases = aliases + [aliases[0]]
        assert len(aliases) == count, (key, len(aliases), count)
        groups.append((f"bone.left.{key}", "Left" + member, aliases))
    return groups


PAIR_ORDER = [
    "Hips", "Head", "Neck", "UpperArm", "LowerArm", "Hand", "UpperLeg", "LowerLeg", "Foot",
    "ThumbProximal", "IndexProximal", "MiddleProximal", "RingProximal", "LittleProximal",
    "ThumbIntermediate", "IndexIntermediate", "MiddleIntermediate", "RingIntermediate",
    "LittleIntermediate", "ThumbDistal", "IndexDistal", "MiddleDistal", "RingDistal",
    "LittleDistal", "Toes", "Shoulder",
]
CENTRE_MEMBERS = {"Hips", "Head", "Neck"}


def check(groups):
    keys = [k for k, _, _ in groups]
    assert len(keys) == 27 and len(set(keys)) == 27
    every = [a for _, _, aliases in groups for a in aliases]
    assert len(every) == 1118, len(every)
    assert len(set(every)) == 1098, len(set(every))
    owners = {}
    for k, _, aliases in groups:
        for a in set(aliases):
            owners.setdefault(a, []).append(k)
    shared = {a: o for a, o in owners.items() if len(o) > 1}
    assert len(shared) == 4 and all(len(o) == 2 for o in shared.values()), shared
    assert not set(every) & set(keys)
    for k, _, aliases in groups:
        assert all(a == a.lower() for a in aliases), k
        if ".left." in k:
            assert all(P in a for a in aliases), k
        else:
            assert not any(P in a for a in aliases), k
    # Expanded with the four side tokens, two groups share no name except through the four shared
    # aliases, so a rig bone is claimed by one group only.
    tokens = ("l", "left", "r", "right")
    expanded = {}
    for k, _, aliases in groups:
        for a in set(aliases):
            if a in shared:
                continue
            for name in ({a.replace(P, t) for t in tokens} if P in a else {a}):
                assert name not in expanded or expanded[name] == k, (name, k, expanded[name])
                expanded[name] = k


def pairs(groups):
    by_member = {m: k for k, m, _ in groups if m}
    out = []
    for m in PAIR_ORDER:
        if m in CENTRE_MEMBERS:
            out.append((by_member[m], m))
        else:
            left = by_member["Left" + m]
            out.append((left, "Left" + m))
            out.append((left.replace("left", "right"), "Right" + m))
    assert len(out) == 49
    return out


def cpp_list(name, aliases):
    lines = [f"inline constexpr std::array<std::string_view, {len(aliases)}> {name} = {{"]
    line = "   "
    for a in aliases:
        item = f' "{a}",'
        if len(line) + len(item) > 99:
            lines.append(line)
            line = "   "
        line += item
    lines.append(line)
    lines.append("};")
    return lines


def main():
    groups = build_groups()
    check(groups)
    out = [
        "// The bone alias vocabulary: for each bone group its key and its aliases, and the pairs of",
        "// keys with the engine's humanoid bones. Generated by make_bone_aliases.py (same folder);",
        "// edit the script and run it again rather than editing this file. See README,",
        '// "Bone-name vocabulary", for what the lists hold and the rules they keep.',
        "#pragma once",
        "",
        "#include <array>",
        "#include <span>",
        "#include <string_view>",
        "",
        '#include "platform/engine/animation/HumanBodyBones.h"',
        "",
        "namespace appweave::BoneAliasData {",
        "",
    ]
    names = []
    for i, (key, _, aliases) in enumerate(groups):
        name = "k" + "".join(p.capitalize() for p in key.replace("bone.", "").replace("_", ".").split("."))
        names.append(name)
        out.append(f"// {key}: {len(aliases)} aliases, {len(set(aliases))} distinct.")
        out += cpp_list(name, aliases)
        out.append("")
    out += [
        "struct AliasGroup {",
        "  std::string_view key;",
        "  std::span<const std::string_view> aliases;",
        "};",
        "",
        "// In the matcher's order: centre groups, then the sided groups (left keys).",
        f"inline constexpr std::array<AliasGroup, {len(groups)}> kGroups = {{{{",
    ]
    for (key, _, _), name in zip(groups, names):
        out.append(f'    {{"{key}", {name}}},')
    out += ["}};", "", "struct HumanBonePair {", "  std::string_view key;",
            "  engine::HumanBodyBones bone;", "};", ""]
    ps = pairs(groups)
    out.append(f"inline constexpr std::array<HumanBonePair, {len(ps)}> kHumanBonePairs = {{{{")
    for key, member in ps:
        out.append(f'    {{"{key}", engine::HumanBodyBones::{member}}},')
    out += ["}};", "", f'inline constexpr std::string_view kHipsKey = "{groups[0][0]}";',
            f'inline constexpr std::string_view kSpineKey = "{groups[1][0]}";', "",
            "}  // namespace appweave::BoneAliasData", ""]
    path = pathlib.Path(__file__).with_name("BoneAliasData.h")
    path.write_text("\n".join(out))


if __name__ == "__main__":
    main()
