// The clean-up's side of the page. The program computes the changes on the texts this
// script lists in one pass; the script then makes the accepted changes and keeps what
// is needed to undo them.
//
// A change never edits the live elements in place: each top-level part of a body that
// changes (a section, or the annotation or history of the description) is copied, the
// copy is changed and takes the part's place. Undo puts the part itself back and redo
// the copy again, so undo gives back exactly the markup before, and element handles
// kept by earlier undo steps stay good.
//
// Values that come from the book or the user (new texts, titles) never appear in a
// script: they are read from the object the program adds to the window as
// fbCleanupData.
(function () {
    if (window.fbCleanup && typeof window.fbCleanup.collect === "function")
        return true;

    var blocks = []; // the elements of the last collect
    var roots = []; // of each block, the part of the book that is copied to change it
    var records = [];

    var KIND_PARAGRAPH = 0, KIND_VERSE = 1, KIND_SUBTITLE = 2, KIND_AUTHOR = 3, KIND_TITLE = 4;
    // Elements that may stand before a section's text without being text themselves.
    var heads = /^(FB:TITLE|FB:EPIGRAPH|IMG|FB:ANNOTATION)$/;

    function tag(e) {
        return e && e.tagName ? String(e.tagName).toUpperCase() : "";
    }

    function kindOf(p) {
        var parent = tag(p.parentNode);
        if (parent === "FB:TITLE")
            return KIND_TITLE;
        if (parent === "FB:STANZA")
            return KIND_VERSE;
        var cls = p.getAttribute("fb:class");
        if (cls === "subtitle")
            return KIND_SUBTITLE;
        if (cls === "text-author")
            return KIND_AUTHOR;
        return KIND_PARAGRAPH;
    }

    function inCode(node, p) {
        for (var e = node.parentNode; e && e !== p; e = e.parentNode) {
            if (tag(e) === "TT")
                return true;
        }
        return false;
    }

    // The text nodes of a paragraph, in order.
    function textNodes(p) {
        var result = [];
        var walker = document.createTreeWalker(p, NodeFilter.SHOW_TEXT, null, false);
        for (var n = walker.nextNode(); n; n = walker.nextNode())
            result.push(n);
        return result;
    }

    // The paragraphs of `container` in document order, each with the part of the book
    // it is changed through: the child of a body, or `container` itself outside bodies.
    function paragraphsOf(container, root, out) {
        var list = container.getElementsByTagName("p");
        for (var i = 0; i < list.length; ++i) {
            var p = list[i];
            var r = root;
            if (!r) {
                for (r = p; r.parentNode && tag(r.parentNode) !== "FB:BODY"; r = r.parentNode) {}
            }
            out.push([p, r]);
        }
    }

    function bodies() {
        var result = [];
        var body = document.body;
        for (var e = body ? body.firstElementChild : null; e; e = e.nextElementSibling) {
            if (tag(e) === "FB:BODY")
                result.push(e);
        }
        return result;
    }

    function descriptionParts() {
        var result = [];
        var names = ["fb:annotation", "fb:history"];
        var description = document.body ? document.body.getElementsByTagName("fb:description")[0] : null;
        if (!description)
            return result;
        for (var k = 0; k < names.length; ++k) {
            var found = description.getElementsByTagName(names[k]);
            for (var i = 0; i < found.length; ++i)
                result.push(found[i]);
        }
        return result;
    }

    // The scope: "book", "section" (the one holding the caret) or "selection"; the
    // annotation and history too when `description` is set.
    function gather(scope, description) {
        var out = [];
        var list = bodies();
        var selection = window.getSelection();
        var range = selection && selection.rangeCount ? selection.getRangeAt(0) : null;
        var section = null;
        if (scope === "section" && range) {
            for (var e = range.startContainer; e; e = e.parentNode) {
                if (tag(e) === "FB:SECTION") {
                    section = e;
                    break;
                }
            }
        }
        for (var i = 0; i < list.length; ++i)
            paragraphsOf(list[i], null, out);
        if (description) {
            var parts = descriptionParts();
            for (var k = 0; k < parts.length; ++k)
                paragraphsOf(parts[k], parts[k], out);
        }
        if (scope === "section") {
            out = out.filter(function (item) { return section && section.contains(item[0]); });
        } else if (scope === "selection") {
            out = out.filter(function (item) {
                return range && !range.collapsed && range.intersectsNode(item[0]);
            });
        }
        return out;
    }

    function bodyOf(p) {
        for (var e = p; e; e = e.parentNode) {
            if (tag(e) === "FB:BODY")
                return e;
        }
        return null;
    }

    // The collect under way: the paragraphs in scope and how far it has come.
    var walk = null;

    // Starts collecting the paragraphs in scope; next() then takes them in steps.
    function begin(scope, description) {
        walk = { items: gather(scope, description), at: 0, parents: new Map(),
                 bodies: new Map(), previous: null };
        blocks = [];
        roots = [];
        return walk.items.length;
    }

    // [texts, nodeBlocks, nodeFlags, info, count, done] of the next paragraphs, for about `ms`
    // milliseconds (a negative `ms`: all the rest): the texts of their text nodes; for
    // each, its paragraph's number and flags (1: code, 2: right after the text node
    // before it); and for each paragraph kind, parent number, body number and flags
    // (1 adjacent, 2 first, 4 last, 8 starts with text, 16 ends with text, 32 in a
    // section, 64 in notes, 128 has an id); done is 1 at the end.
    function next(ms) {
        var texts = [], nodeBlocks = [], nodeFlags = [], info = [];
        if (!walk)
            return ["", "", "", "", 0, 1];
        var items = walk.items;
        var parents = walk.parents;
        var bodyNumbers = walk.bodies;
        var previous = walk.previous;
        var started = Date.now();
        var i = walk.at;
        for (; i < items.length; ++i) {
            if (ms >= 0 && (i & 63) === 0 && i > walk.at && Date.now() - started >= ms)
                break;
            var p = items[i][0];
            var parent = p.parentNode;
            if (!parents.has(parent))
                parents.set(parent, parents.size);
            var body = bodyOf(p);
            if (!bodyNumbers.has(body))
                bodyNumbers.set(body, bodyNumbers.size);
            var flags = 0;
            var before = p.previousElementSibling;
            if (previous && before === previous)
                flags |= 1;
            while (before && heads.test(tag(before)))
                before = before.previousElementSibling;
            if (!before)
                flags |= 2;
            if (!p.nextElementSibling)
                flags |= 4;
            var nodes = textNodes(p);
            if (nodes.length && p.firstChild === nodes[0])
                flags |= 8;
            if (nodes.length && p.lastChild === nodes[nodes.length - 1])
                flags |= 16;
            if (tag(parent) === "FB:SECTION")
                flags |= 32;
            var name = body ? body.getAttribute("name") : null;
            if (name === "notes" || name === "comments")
                flags |= 64;
            if (p.hasAttribute("id"))
                flags |= 128;
            for (var k = 0; k < nodes.length; ++k) {
                texts.push(nodes[k].data);
                nodeBlocks.push(blocks.length);
                nodeFlags.push((inCode(nodes[k], p) ? 1 : 0)
                               | (k > 0 && nodes[k].previousSibling === nodes[k - 1] ? 2 : 0));
            }
            info.push(kindOf(p), parents.get(parent), bodyNumbers.get(body), flags);
            blocks.push(p);
            roots.push(items[i][1]);
            previous = p;
        }
        walk.at = i;
        walk.previous = previous;
        var done = i >= items.length ? 1 : 0;
        if (done)
            walk = null;
        // Four strings cross into the program much faster than long lists: the texts
        // separated by U+0001, which XML text cannot hold, the numbers by commas.
        return [texts.join("\u0001"), nodeBlocks.join(","), nodeFlags.join(","), info.join(","),
                texts.length, done];
    }

    function collect(scope, description) {
        begin(scope, description);
        return next(-1);
    }

    // The book's language: the lang of its title-info.
    function language() {
        var info = document.getElementsByTagName("fb:title-info")[0];
        var lang = info ? info.getElementsByTagName("fb:lang")[0] : null;
        return lang ? String(lang.textContent).trim() : "";
    }

    // Selects the start of the n-th collected paragraph and shows it.
    function show(n) {
        var p = blocks[n];
        if (!p || !document.contains(p))
            return false;
        var range = document.createRange();
        range.selectNodeContents(p);
        range.collapse(true);
        var s = window.getSelection();
        s.removeAllRanges();
        s.addRange(range);
        if (typeof p.scrollIntoViewIfNeeded === "function")
            p.scrollIntoViewIfNeeded();
        return true;
    }

    // The paragraphs of a copy of `root`, in the order collect() took those of `root`.
    function copiedParagraphs(root, copy) {
        var original = [], copied = [];
        paragraphsOf(root, root, original);
        paragraphsOf(copy, copy, copied);
        var map = new Map();
        if (tag(root) === "P") {
            map.set(root, copy);
            return map;
        }
        for (var i = 0; i < original.length && i < copied.length; ++i)
            map.set(original[i][0], copied[i][0]);
        return map;
    }

    function isContent(node) {
        return node.nodeType === 1 && !heads.test(tag(node));
    }

    // Wraps the runs of text-level children of a section that also holds sections into
    // sections without a title, which is what the book's form allows.
    function wrapLoose(section) {
        var hasSection = false, hasText = false;
        for (var c = section.firstElementChild; c; c = c.nextElementSibling) {
            if (tag(c) === "FB:SECTION")
                hasSection = true;
            else if (isContent(c))
                hasText = true;
        }
        if (!hasSection || !hasText)
            return;
        var node = section.firstChild;
        // The head elements at the start stay.
        while (node && (node.nodeType !== 1 || heads.test(tag(node))))
            node = node.nextSibling;
        var wrapper = null;
        while (node) {
            var next = node.nextSibling;
            if (node.nodeType === 1 && tag(node) === "FB:SECTION") {
                wrapper = null;
            } else if (node.nodeType === 1 || wrapper) {
                if (!wrapper) {
                    wrapper = document.createElement("fb:section");
                    section.insertBefore(wrapper, node);
                }
                wrapper.appendChild(node);
            }
            node = next;
        }
    }

    // Makes new sections of the headings [p, level] inside their parents.
    function makeSections(headings) {
        var byParent = new Map();
        for (var i = 0; i < headings.length; ++i) {
            var parent = headings[i][0].parentNode;
            if (!byParent.has(parent))
                byParent.set(parent, []);
            byParent.get(parent).push(headings[i]);
        }
        byParent.forEach(function (list, parent) {
            var levels = new Map();
            for (var i = 0; i < list.length; ++i)
                levels.set(list[i][0], list[i][1]);
            var made = [parent];
            var stack = [];
            var node = parent.firstChild;
            while (node && (node.nodeType !== 1 || heads.test(tag(node))))
                node = node.nextSibling;
            while (node) {
                var next = node.nextSibling;
                if (levels.has(node)) {
                    var level = levels.get(node);
                    while (stack.length && stack[stack.length - 1][0] >= level)
                        stack.pop();
                    var section = document.createElement("fb:section");
                    var title = document.createElement("fb:title");
                    section.appendChild(title);
                    var into = stack.length ? stack[stack.length - 1][1] : parent;
                    into.insertBefore(section, into === parent ? node : null);
                    title.appendChild(node);
                    stack.push([level, section]);
                    made.push(section);
                } else if (stack.length) {
                    stack[stack.length - 1][1].appendChild(node);
                }
                node = next;
            }
            for (var k = 0; k < made.length; ++k)
                wrapLoose(made[k]);
        });
    }

    // Takes the changes from fbCleanupData and makes them; returns the record's number,
    // or -1 when they cannot be read. data.texts: [block, node, text, ...]; data.wraps:
    // [block, node, start, end, ...], stretches of the new texts put into an emphasis;
    // data.joins: [block, count, separator texts..., ...]; data.removes, data.breaks:
    // blocks; data.headings: [block, level, ...].
    function apply() {
        var data = window.fbCleanupData;
        if (!data)
            return -1;
        var texts = data.texts || [], joins = data.joins || [], removes = data.removes || [];
        var breaks = data.breaks || [], headings = data.headings || [];
        var wraps = data.wraps || [];
        var touched = [];
        function touch(b) {
            var root = roots[b];
            if (!root || !blocks[b])
                return false;
            if (touched.indexOf(root) < 0)
                touched.push(root);
            return true;
        }
        var k;
        for (k = 0; k + 2 < texts.length; k += 3)
            if (!touch(texts[k])) return -1;
        for (k = 0; k + 1 < joins.length; k += 2 + Math.max(0, joins[k + 1] - 1)) {
            for (var j = 0; j < joins[k + 1]; ++j)
                if (!touch(joins[k] + j)) return -1;
        }
        for (k = 0; k < removes.length; ++k)
            if (!touch(removes[k])) return -1;
        for (k = 0; k < breaks.length; ++k)
            if (!touch(breaks[k])) return -1;
        for (k = 0; k + 3 < wraps.length; k += 4)
            if (!touch(wraps[k])) return -1;
        for (k = 0; k + 1 < headings.length; k += 2)
            if (!touch(headings[k])) return -1;

        // The copies, and each block's element in its copy.
        var copies = new Map();
        var inCopy = new Map();
        for (var t = 0; t < touched.length; ++t) {
            var copy = touched[t].cloneNode(true);
            copies.set(touched[t], copy);
            copiedParagraphs(touched[t], copy).forEach(function (value, key) { inCopy.set(key, value); });
        }
        function copied(b) {
            return inCopy.get(blocks[b]);
        }
        var nodesOf = new Map();
        function nodes(b) {
            var p = copied(b);
            if (!nodesOf.has(p))
                nodesOf.set(p, textNodes(p));
            return nodesOf.get(p);
        }
        for (k = 0; k + 2 < texts.length; k += 3) {
            var node = nodes(texts[k])[texts[k + 1]];
            if (node)
                node.data = String(texts[k + 2]);
        }
        // Emphases inside the new texts, the later ones of a node first so that the
        // places of the earlier ones stay.
        var order = [];
        for (k = 0; k + 3 < wraps.length; k += 4)
            order.push(k);
        order.sort(function (a, b) { return wraps[b + 2] - wraps[a + 2]; });
        for (var w = 0; w < order.length; ++w) {
            var at = order[w];
            var text = nodes(wraps[at])[wraps[at + 1]];
            var start = wraps[at + 2], end = wraps[at + 3];
            if (!text || end > text.length || start >= end)
                continue;
            text.splitText(end);
            var middle = text.splitText(start);
            var emphasis = document.createElement("i");
            middle.parentNode.insertBefore(emphasis, middle);
            emphasis.appendChild(middle);
        }
        for (k = 0; k + 1 < joins.length; k += 2 + Math.max(0, joins[k + 1] - 1)) {
            var first = copied(joins[k]);
            for (var m = 1; m < joins[k + 1]; ++m) {
                var other = copied(joins[k] + m);
                first.appendChild(document.createTextNode(String(joins[k + 1 + m])));
                while (other.firstChild)
                    first.appendChild(other.firstChild);
                other.parentNode.removeChild(other);
            }
        }
        for (k = 0; k < breaks.length; ++k) {
            var p = copied(breaks[k]);
            p.setAttribute("fb:class", "subtitle");
            p.textContent = "* * *";
        }
        for (k = 0; k < removes.length; ++k) {
            var gone = copied(removes[k]);
            gone.parentNode.removeChild(gone);
        }
        var made = [];
        for (k = 0; k + 1 < headings.length; k += 2)
            made.push([copied(headings[k]), headings[k + 1]]);
        makeSections(made);

        var record = { originals: touched, copies: touched.map(function (r) { return copies.get(r); }) };
        records.push(record);
        swap(record, true);
        blocks = [];
        roots = [];
        return records.length - 1;
    }

    function swap(record, forward) {
        for (var i = 0; i < record.originals.length; ++i) {
            var out = forward ? record.originals[i] : record.copies[i];
            var into = forward ? record.copies[i] : record.originals[i];
            if (!out.parentNode)
                return false;
            out.parentNode.replaceChild(into, out);
        }
        return true;
    }

    // Puts the copies (redo) or the parts themselves (undo) of record `id` in place.
    function redo(id, forward) {
        var record = records[id];
        if (!record)
            return false;
        var s = window.getSelection();
        if (s)
            s.removeAllRanges();
        return swap(record, forward);
    }

    window.fbCleanup = {
        collect: collect,
        begin: begin,
        next: next,
        language: language,
        show: show,
        apply: apply,
        redo: redo
    };
    return true;
})();
