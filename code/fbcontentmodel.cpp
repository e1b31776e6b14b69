/*
 * Reads an XML Schema file and turns the content of its types into state machines that tell which
 * child elements stand out of place. Loading goes in stages: the schema's types become trees of
 * particles, elements become declarations that point to types by index, and then each type with
 * understood content gets an automaton. Queries only read these tables: a caller finds a
 * declaration for the root, steps down from parent to child, and has a list of children run
 * through the automaton of the declaration's type. Loaded models are shared through a cache under
 * a mutex. Types, declarations and states refer to each other by index because their vectors grow
 * while they are filled.
 */
#include "fbcontentmodel.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

namespace {

const char xsNamespace[] = "http://www.w3.org/2001/XMLSchema";

// Bounds beyond this are taken as "any number": the model lists misplaced children and
// never wants more than the schema, so a looser bound can only hide a fault.
const int repeatCap = 16;

struct Particle
{
    // An Element uses `declaration` and has no children; a Sequence or Choice uses `children` and
    // leaves `declaration` at -1.
    enum Kind { Element, Sequence, Choice };
    Kind kind = Sequence;
    int declaration = -1;
    int min = 1;
    // A `max` of -1 means unbounded. The defaults describe an empty sequence that occurs once,
    // which is content without child elements.
    int max = 1;
    QVector<Particle> children;
};

struct Type
{
    // False for content the model does not understand: no check for such elements.
    bool understood = true;
    // Complex content from an extension: the base's content comes first.
    bool extends = false;
    // Index into `types`. With `extends` set, -1 means that the base could not be resolved, and
    // then the extension gets no model either.
    int baseType = -1;
    bool hasParticle = false;
    Particle particle;
};

struct Declaration
{
    QString namespaceUri;
    QString name;
    int type = -1;
};

// A Thompson automaton: edges without a label, and edges labelled by a declaration.
struct State
{
    QVector<int> empty;
    // Each pair is the index of a declaration and the state reached by reading such an element.
    QVector<QPair<int, int>> labelled;
};

struct Automaton
{
    bool valid = false;
    int start = 0;
    QVector<State> states;
    // Maps key() of an allowed child to its declaration, wherever in the content it may stand.
    QHash<QString, int> children;
};

QString key(const QString &namespaceUri, const QString &name)
{
    // The braces keep the two parts apart: namespace "urn:a" and name "p" give "{urn:a}p", and no
    // namespace gives "{}p".
    return QLatin1Char('{') + namespaceUri + QLatin1Char('}') + name;
}

int occurs(const QDomElement &element, const char *name, int fallback)
{
    const QString value = element.attribute(QLatin1String(name));
    if (value.isEmpty())
        return fallback;
    if (value == QLatin1String("unbounded"))
        return -1;
    bool ok = false;
    const int number = value.toInt(&ok);
    // Text that is no number, or a negative one, counts as a missing attribute, so -1 can only
    // come from "unbounded".
    return ok && number >= 0 ? number : fallback;
}

} // namespace

struct FbContentModelData
{
    QString targetNamespace;
    // The schema's default for local elements: whether they belong to the target namespace when
    // they have no `form` of their own.
    bool qualified = false;
    QVector<Type> types;
    QHash<QString, int> namedTypes;
    QVector<Declaration> declarations;
    // Keyed by local name alone, so root() has to compare the namespace itself.
    QHash<QString, int> globals;
    // Runs parallel to `types`: the automaton at index i belongs to the type at index i.
    QVector<Automaton> automata;
    // The type of elements with no child elements (simple types, simple content).
    int simpleType = -1;

    // The namespace a prefix stands for at an element of the schema. The schema is read
    // without namespace processing, which keeps the declarations as attributes.
    static QString namespaceOf(const QDomElement &context, const QString &prefix)
    {
        const QString attribute
                = prefix.isEmpty() ? QStringLiteral("xmlns") : QLatin1String("xmlns:") + prefix;
        // The nearest declaration wins, as XML scoping demands. The parent of the document element
        // is no element, so toElement() gives a null one and ends the walk; an undeclared prefix
        // yields an empty string.
        for (QDomElement e = context; !e.isNull(); e = e.parentNode().toElement()) {
            if (e.hasAttribute(attribute))
                return e.attribute(attribute);
        }
        return QString();
    }

    static bool isXs(const QDomElement &element, const char *name)
    {
        if (element.isNull())
            return false;
        const QString tag = element.tagName();
        const int colon = tag.indexOf(QLatin1Char(':'));
        // For "xs:element" the colon is at 2 and the name starts at 3. Without a colon indexOf()
        // gives -1, so the name starts at 0 and the default namespace applies.
        return tag.midRef(colon + 1) == QLatin1String(name)
                && namespaceOf(element, colon < 0 ? QString() : tag.left(colon))
                == QLatin1String(xsNamespace);
    }

    int addType()
    {
        types.append(Type());
        return types.size() - 1;
    }

    // The index of the named type a `type` or `base` attribute refers to; the simple
    // type for the schema's built-in types, -1 for types of other schemas.
    int typeNamed(const QDomElement &context, const QString &qualified) const
    {
        const int colon = qualified.indexOf(QLatin1Char(':'));
        const QString prefix = colon < 0 ? QString() : qualified.left(colon);
        const QString local = qualified.mid(colon + 1);
        const QString uri = namespaceOf(context, prefix);
        if (uri == QLatin1String(xsNamespace))
            return simpleType;
        // namedTypes must already hold the names of all top-level types here, or a reference to a
        // type further down the file would come out as -1.
        if (uri == targetNamespace || (uri.isEmpty() && targetNamespace.isEmpty()))
            return namedTypes.value(local, -1);
        return -1;
    }

    // Fills the entry at `index`, which must exist. It is addressed by index each time because an
    // inline type found deeper down appends to `types` and may move the entries. Once `understood`
    // is false, the loop never sets it back.
    void readType(int index, const QDomElement &element)
    {
        if (isXs(element, "simpleType")) {
            types[index] = types.at(simpleType);
            return;
        }
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            // Attributes and annotations say nothing about child elements, so they don't make the
            // type unknown.
            if (isXs(child, "annotation") || isXs(child, "attribute")
                || isXs(child, "attributeGroup") || isXs(child, "anyAttribute"))
                continue;
            // Simple content leaves the type without a particle, so it is understood as allowing
            // no child elements.
            if (isXs(child, "simpleContent"))
                continue;
            if (isXs(child, "complexContent")) {
                const QDomElement derivation = child.firstChildElement();
                if (!isXs(derivation, "extension") && !isXs(derivation, "restriction")) {
                    types[index].understood = false;
                    continue;
                }
                if (isXs(derivation, "extension")) {
                    types[index].extends = true;
                    types[index].baseType
                            = typeNamed(derivation, derivation.attribute(QStringLiteral("base")));
                }
                // The group stands inside the derivation element, so that is read into the same
                // entry. A restriction restates its whole content and thus needs no base; for an
                // extension this holds only the added part.
                readType(index, derivation);
                continue;
            }
            if (isXs(child, "sequence") || isXs(child, "choice")) {
                Particle particle;
                if (!readGroup(child, &particle)) {
                    types[index].understood = false;
                    continue;
                }
                types[index].hasParticle = true;
                types[index].particle = particle;
                continue;
            }
            types[index].understood = false;
        }
    }

    // Fills `particle` from a sequence or choice, going down into nested groups. It returns false
    // at the first construct it can't represent; the failure passes up through the nested groups,
    // and readType() then drops the whole particle.
    bool readGroup(const QDomElement &element, Particle *particle)
    {
        particle->kind = isXs(element, "choice") ? Particle::Choice : Particle::Sequence;
        particle->min = occurs(element, "minOccurs", 1);
        particle->max = occurs(element, "maxOccurs", 1);
        for (QDomElement child = element.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (isXs(child, "annotation"))
                continue;
            Particle part;
            if (isXs(child, "element")) {
                if (child.hasAttribute(QStringLiteral("ref")))
                    return false;
                part.kind = Particle::Element;
                part.min = occurs(child, "minOccurs", 1);
                part.max = occurs(child, "maxOccurs", 1);
                // An inline type leads from here back to readType() and readGroup(), so `types`
                // and `declarations` can both grow during this call.
                part.declaration = readDeclaration(child, qualified);
            } else if (isXs(child, "sequence") || isXs(child, "choice")) {
                if (!readGroup(child, &part))
                    return false;
            } else {
                return false;
            }
            particle->children.append(part);
        }
        return true;
    }

    // Appends a declaration and returns its index. `inTargetNamespace` is the default, which a
    // `form` attribute overrides.
    int readDeclaration(const QDomElement &element, bool inTargetNamespace)
    {
        Declaration declaration;
        declaration.name = element.attribute(QStringLiteral("name"));
        const QString form = element.attribute(QStringLiteral("form"));
        if (form == QLatin1String("qualified"))
            inTargetNamespace = true;
        else if (form == QLatin1String("unqualified"))
            inTargetNamespace = false;
        declaration.namespaceUri = inTargetNamespace ? targetNamespace : QString();
        if (element.hasAttribute(QStringLiteral("type"))) {
            declaration.type = typeNamed(element, element.attribute(QStringLiteral("type")));
        } else {
            // Without a type of its own the element may hold anything: no model then.
            for (QDomElement child = element.firstChildElement(); !child.isNull();
                 child = child.nextSiblingElement()) {
                if (isXs(child, "complexType")) {
                    const int type = addType();
                    readType(type, child);
                    declaration.type = type;
                } else if (isXs(child, "simpleType")) {
                    declaration.type = simpleType;
                }
            }
        }
        // Appended only after an inline type has been read, so declarations nested in it get lower
        // indexes, and the index returned must be taken after the append.
        declarations.append(declaration);
        return declarations.size() - 1;
    }

    // The whole content of a type: an extension's base content, then its own.
    bool content(int type, Particle *result, int depth = 0) const
    {
        // The depth limit ends the recursion when types extend each other in a circle; such types
        // get no model.
        if (type < 0 || depth > 32 || !types.at(type).understood)
            return false;
        const Type &t = types.at(type);
        if (!t.extends) {
            *result = t.hasParticle ? t.particle : Particle();
            return true;
        }
        Particle base;
        if (!content(t.baseType, &base, depth + 1))
            return false;
        Particle whole;
        // Base and own part stay separate particles, each with its own bounds: a base (a, b)
        // extended by a choice (c, d) becomes a sequence of the sequence (a, b) and that choice.
        whole.children.append(base);
        if (t.hasParticle)
            whole.children.append(t.particle);
        *result = whole;
        return true;
    }

    static int addState(Automaton &a)
    {
        a.states.append(State());
        return a.states.size() - 1;
    }

    // The automaton piece for one occurrence of the particle, from `from` to a new end.
    int once(Automaton &a, const Particle &p, int from) const
    {
        if (p.kind == Particle::Element) {
            const int to = addState(a);
            // `from` is looked up after addState(), since appending a state may move the others; a
            // reference taken earlier could dangle.
            a.states[from].labelled.append({p.declaration, to});
            return to;
        }
        if (p.kind == Particle::Sequence) {
            int at = from;
            for (const Particle &child : p.children)
                at = repeated(a, child, at);
            return at;
        }
        const int to = addState(a);
        for (const Particle &child : p.children) {
            const int start = addState(a);
            a.states[from].empty.append(start);
            // repeated() may add states, but it has returned its index before the element is
            // looked up. Each branch then leads to the common end.
            a.states[repeated(a, child, start)].empty.append(to);
        }
        // Without a branch nothing would connect `from` to `to`, and whatever follows an empty
        // choice could not be reached.
        if (p.children.isEmpty())
            a.states[from].empty.append(to);
        return to;
    }

    // Applies the bounds of `p` by laying copies of once() end to end. With min 2 and max 4 there
    // are two required copies, then two optional ones, each with a way out before it.
    int repeated(Automaton &a, const Particle &p, int from) const
    {
        const int min = qMin(p.min, repeatCap);
        // A `max` below `min` is raised to it. With min 20 and max 30, `min` becomes 16 and `max`
        // unbounded, so 16 or more are accepted.
        const int max = p.max < 0 || p.max > repeatCap ? -1 : qMax(p.max, min);
        int at = from;
        for (int i = 0; i < min; ++i)
            at = once(a, p, at);
        if (max < 0) {
            // Reached when the required copies are done: from here the content either leaves
            // through `out` or reads one more copy and comes back. If the particle can be empty,
            // this makes a circle of unlabelled edges, which closure() must survive.
            const int loop = addState(a);
            a.states[at].empty.append(loop);
            const int end = once(a, p, loop);
            a.states[end].empty.append(loop);
            const int out = addState(a);
            a.states[loop].empty.append(out);
            return out;
        }
        const int out = addState(a);
        for (int i = min; i < max; ++i) {
            a.states[at].empty.append(out);
            at = once(a, p, at);
        }
        a.states[at].empty.append(out);
        return out;
    }

    void collectChildren(const Particle &p, QHash<QString, int> &children) const
    {
        if (p.kind == Particle::Element) {
            const Declaration &d = declarations.at(p.declaration);
            const QString k = key(d.namespaceUri, d.name);
            // A name may occur in several places of one content; the first declaration in schema
            // order is kept for it.
            if (!children.contains(k))
                children.insert(k, p.declaration);
            return;
        }
        for (const Particle &child : p.children)
            collectChildren(child, children);
    }

    // Must run after all types and declarations are read, inline types of global elements
    // included, because `automata` is sized once from `types`. The entries that content() refuses
    // stay invalid.
    void build()
    {
        automata.resize(types.size());
        for (int i = 0; i < types.size(); ++i) {
            Particle whole;
            if (!content(i, &whole))
                continue;
            Automaton &a = automata[i];
            a.start = addState(a);
            // The end state is not kept: check() looks only for children out of place and doesn't
            // report required ones missing at the end.
            repeated(a, whole, a.start);
            collectChildren(whole, a.children);
            a.valid = true;
        }
    }

    // Adds to `set` the states reachable over unlabelled edges. `set` serves as its own work
    // queue, so the loop goes by index while it grows. The caller must have marked the initial
    // members in `seen`, which keeps states unique and ends circles.
    void closure(const Automaton &a, QVector<int> &set, QVector<char> &seen) const
    {
        for (int i = 0; i < set.size(); ++i) {
            for (int next : a.states.at(set.at(i)).empty) {
                if (!seen.at(next)) {
                    seen[next] = 1;
                    set.append(next);
                }
            }
        }
    }

    bool load(const QString &path)
    {
        QFile file(path);
        QDomDocument document;
        if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file, false))
            return false;
        const QDomElement schema = document.documentElement();
        if (!isXs(schema, "schema"))
            return false;
        targetNamespace = schema.attribute(QStringLiteral("targetNamespace"));
        qualified = schema.attribute(QStringLiteral("elementFormDefault"))
                == QLatin1String("qualified");
        // Comes before any reading because typeNamed() hands out this index and readType() copies
        // the entry. A default Type is understood and has no particle, so it allows no child
        // elements.
        simpleType = addType();
        // Named types first, so that declarations can refer to types defined after them.
        for (QDomElement child = schema.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            // Only reserves an entry per name; the contents are read in the next pass, when each
            // name already has its index.
            if (isXs(child, "complexType") || isXs(child, "simpleType"))
                namedTypes.insert(child.attribute(QStringLiteral("name")), addType());
        }
        for (QDomElement child = schema.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (isXs(child, "complexType") || isXs(child, "simpleType"))
                readType(namedTypes.value(child.attribute(QStringLiteral("name"))), child);
        }
        for (QDomElement child = schema.firstChildElement(); !child.isNull();
             child = child.nextSiblingElement()) {
            if (isXs(child, "element")) {
                const int declaration = readDeclaration(child, true);
                // Only top-level elements are entered, so root() doesn't find an element declared
                // inside a type.
                globals.insert(declarations.at(declaration).name, declaration);
            }
        }
        build();
        return true;
    }
};

FbContentModel FbContentModel::forResource(const QString &path)
{
    static QMutex mutex;
    static QHash<QString, QSharedPointer<const FbContentModelData>> models;
    // Held during loading as well, so that two threads asking for the same path load it once and
    // the second gets the cached model.
    QMutexLocker lock(&mutex);
    auto found = models.constFind(path);
    if (found != models.constEnd())
        return FbContentModel(found.value());
    auto data = QSharedPointer<FbContentModelData>::create();
    QSharedPointer<const FbContentModelData> model;
    if (data->load(path))
        model = data;
    // A failed load is stored too, as a null pointer, so later calls return a null model without
    // trying the file again.
    models.insert(path, model);
    return FbContentModel(model);
}

FbContentModel::Declaration FbContentModel::root(const QString &namespaceUri,
                                                 const QString &name) const
{
    if (!m_data || namespaceUri != m_data->targetNamespace)
        return -1;
    return m_data->globals.value(name, -1);
}

FbContentModel::Declaration FbContentModel::child(Declaration parent, const QString &namespaceUri,
                                                  const QString &name) const
{
    if (!m_data || parent < 0 || parent >= m_data->declarations.size())
        return -1;
    const int type = m_data->declarations.at(parent).type;
    if (type < 0 || !m_data->automata.at(type).valid)
        return -1;
    // The lookup ignores position: a child that check() would list as misplaced still gets its
    // declaration, so its own children can be checked.
    return m_data->automata.at(type).children.value(key(namespaceUri, name), -1);
}

// Follows all possible paths through the automaton at once: `current` holds the states reachable
// after the children accepted so far. For content (a, b?, c) and children a, x, c, the states
// after a have edges for b and c; x is listed with index 1 and expected names b and c, and c is
// then accepted.
QVector<FbContentModel::Misplaced> FbContentModel::check(Declaration declaration,
                                                         const QVector<Child> &children) const
{
    QVector<Misplaced> result;
    if (!m_data || declaration < 0 || declaration >= m_data->declarations.size())
        return result;
    const int type = m_data->declarations.at(declaration).type;
    if (type < 0 || !m_data->automata.at(type).valid)
        return result;
    const FbContentModelData &d = *m_data;
    const Automaton &a = d.automata.at(type);

    QVector<char> seen(a.states.size(), 0);
    QVector<int> current{a.start};
    seen[a.start] = 1;
    d.closure(a, current, seen);
    for (int i = 0; i < children.size(); ++i) {
        const Child &child = children.at(i);
        QVector<int> next;
        // Fresh for each child: it keeps a state from entering `next` twice and then serves
        // closure() as its marks.
        QVector<char> reached(a.states.size(), 0);
        for (int state : qAsConst(current)) {
            for (const auto &edge : a.states.at(state).labelled) {
                const auto &label = d.declarations.at(edge.first);
                if (label.name == child.name && label.namespaceUri == child.namespaceUri
                    && !reached.at(edge.second)) {
                    reached[edge.second] = 1;
                    next.append(edge.second);
                }
            }
        }
        if (next.isEmpty()) {
            QVector<int> states = current;
            // closure() yields states in the order it reaches them; sorting by number restores the
            // order in which they were built, which follows the schema.
            std::sort(states.begin(), states.end());
            QStringList expected;
            for (int state : qAsConst(states)) {
                for (const auto &edge : a.states.at(state).labelled) {
                    const QString &name = d.declarations.at(edge.first).name;
                    // Several states can wait for the same name, so each is listed once. The list
                    // is empty when the content allows nothing more at this point.
                    if (!expected.contains(name))
                        expected.append(name);
                }
            }
            result.append({i, expected});
            // `current` stays as it was, so the next child is tried from the same place.
            continue;
        }
        d.closure(a, next, reached);
        current = next;
    }
    return result;
}
