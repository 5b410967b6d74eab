#!/usr/bin/env python3
"""A simulated BlueZ for the strap tests: a private D-Bus bus, python-dbusmock's bluez5
template on it, and Heart Rate Service straps (GATT service 0x180D, characteristic 0x2A37 with
its client configuration descriptor 0x2902) driven by commands on standard input.

Prints "bus ADDRESS" first (the test points DBUS_SYSTEM_BUS_ADDRESS there), then one answer
line per command: "ok", or "erro TEXT". Commands, one per line:

  adapter                 adds the adapter hci0 (powered)
  remove-adapter          removes hci0 and its devices
  power on|off            switches the adapter's Powered
  strap ADDR NAME         a strap advertising 0x180D, in range, with its GATT objects
  other ADDR NAME         a device that advertises no Heart Rate Service
  notify ADDR HEX         one notification of 0x2A37 with these bytes (only while subscribed;
                          answers "ok" when sent, "sem-inscricao" when nobody subscribed)
  drop ADDR               the strap goes out of range: disconnected, Connect fails
  back ADDR               the strap is in range again (Connect succeeds)
  state ADDR              answers "connected=0|1 notifying=0|1 connects=N"
  quit                    ends the bus and the mock
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import dbus

BLUEZ = 'org.bluez'
MOCK = 'org.freedesktop.DBus.Mock'
DEVICE = 'org.bluez.Device1'
SERVICE = 'org.bluez.GattService1'
CHAR = 'org.bluez.GattCharacteristic1'
DESC = 'org.bluez.GattDescriptor1'
SIM = 'org.ventrix.StrapSim'
PROPS = 'org.freedesktop.DBus.Properties'


def uuid16(n):
    return f'0000{n:04x}-0000-1000-8000-00805f9b34fb'


def device_path(addr):
    return '/org/bluez/hci0/dev_' + addr.replace(':', '_').upper()


# Connect: fails while the strap is out of range, else connects and resolves the services at
# once (what BlueZ does after its own service discovery on a real strap).
CONNECT = '''
sim = self.props['org.ventrix.StrapSim']
if not sim['InRange']:
    raise dbus.exceptions.DBusException('Page Timeout', name='org.bluez.Error.Failed')
sim['Connects'] = dbus.UInt32(sim['Connects'] + 1, variant_level=1)
self.UpdateProperties('org.bluez.Device1', {'Connected': dbus.Boolean(True, variant_level=1),
                                            'ServicesResolved': dbus.Boolean(True, variant_level=1)})
'''
DISCONNECT = '''
self.UpdateProperties('org.bluez.Device1', {'ServicesResolved': dbus.Boolean(False, variant_level=1),
                                            'Connected': dbus.Boolean(False, variant_level=1)})
'''
START_NOTIFY = '''
self.UpdateProperties('org.bluez.GattCharacteristic1', {'Notifying': dbus.Boolean(True, variant_level=1)})
'''
STOP_NOTIFY = '''
self.UpdateProperties('org.bluez.GattCharacteristic1', {'Notifying': dbus.Boolean(False, variant_level=1)})
'''


class Simulada:
    def __init__(self):
        self.tmp = tempfile.mkdtemp(prefix='ventrix-bluez-')
        self.daemon = subprocess.Popen(
            ['dbus-daemon', '--session', '--nofork', '--print-address=1',
             f'--address=unix:path={self.tmp}/bus'],
            stdout=subprocess.PIPE, universal_newlines=True)
        self.address = self.daemon.stdout.readline().strip()
        env = dict(os.environ, DBUS_SYSTEM_BUS_ADDRESS=self.address)
        self.log = open(os.path.join(self.tmp, 'mock.log'), 'w')
        self.mock = subprocess.Popen(
            [sys.executable, '-m', 'dbusmock', '--system', '--template', 'bluez5'],
            env=env, stdout=self.log, stderr=subprocess.STDOUT)
        self.bus = dbus.bus.BusConnection(self.address)
        deadline = time.time() + 20
        while not self.bus.name_has_owner(BLUEZ):
            if time.time() > deadline or self.mock.poll() is not None:
                raise RuntimeError('the bluez5 mock did not start')
            time.sleep(0.05)
        self.control = dbus.Interface(self.bus.get_object(BLUEZ, '/'), 'org.bluez.Mock')

    def obj(self, path):
        return self.bus.get_object(BLUEZ, path)

    def mock_of(self, path):
        return dbus.Interface(self.obj(path), MOCK)

    def add_device(self, addr, name, hrs):
        path = self.control.AddDevice('hci0', addr, name)
        dev = self.mock_of(path)
        uuids = [uuid16(0x180D)] if hrs else [uuid16(0x180F)]
        dev.UpdateProperties(DEVICE, {
            'UUIDs': dbus.Array(uuids, signature='s', variant_level=1),
            'AddressType': dbus.String('random', variant_level=1),
            'RSSI': dbus.Int16(-58 if hrs else -70, variant_level=1),
        })
        if not hrs:
            return
        dev.AddProperties(SIM, {'InRange': dbus.Boolean(True, variant_level=1),
                                'Connects': dbus.UInt32(0, variant_level=1)})
        dev.AddMethod(DEVICE, 'Connect', '', '', CONNECT)
        dev.AddMethod(DEVICE, 'Disconnect', '', '', DISCONNECT)
        svc = path + '/service000c'
        char = svc + '/char000d'
        desc = char + '/desc000f'
        dev.AddObject(svc, SERVICE, {
            'UUID': dbus.String(uuid16(0x180D), variant_level=1),
            'Device': dbus.ObjectPath(path, variant_level=1),
            'Primary': dbus.Boolean(True, variant_level=1),
            'Includes': dbus.Array([], signature='o', variant_level=1),
        }, [])
        dev.AddObject(char, CHAR, {
            'UUID': dbus.String(uuid16(0x2A37), variant_level=1),
            'Service': dbus.ObjectPath(svc, variant_level=1),
            'Value': dbus.Array([], signature='y', variant_level=1),
            'Notifying': dbus.Boolean(False, variant_level=1),
            'Flags': dbus.Array(['notify'], signature='s', variant_level=1),
        }, [
            ('ReadValue', 'a{sv}', 'ay', 'ret = dbus.Array([], signature="y")'),
            ('WriteValue', 'aya{sv}', '', ''),
            ('StartNotify', '', '', START_NOTIFY),
            ('StopNotify', '', '', STOP_NOTIFY),
        ])
        dev.AddObject(desc, DESC, {
            'UUID': dbus.String(uuid16(0x2902), variant_level=1),
            'Characteristic': dbus.ObjectPath(char, variant_level=1),
            'Value': dbus.Array([0, 0], signature='y', variant_level=1),
            'Flags': dbus.Array(['read', 'write'], signature='s', variant_level=1),
        }, [
            ('ReadValue', 'a{sv}', 'ay', 'ret = dbus.Array([0, 0], signature="y")'),
            ('WriteValue', 'aya{sv}', '', ''),
        ])

    def prop(self, path, iface, name):
        return self.obj(path).Get(iface, name, dbus_interface=PROPS)

    def command(self, words):
        c = words[0]
        if c == 'adapter':
            self.control.AddAdapter('hci0', 'ventrix')
        elif c == 'remove-adapter':
            self.control.RemoveAdapterWithDevices('hci0')
        elif c == 'power':
            self.mock_of('/org/bluez/hci0').UpdateProperties(
                'org.bluez.Adapter1', {'Powered': dbus.Boolean(words[1] == 'on', variant_level=1)})
        elif c in ('strap', 'other'):
            self.add_device(words[1], ' '.join(words[2:]), c == 'strap')
        elif c == 'notify':
            char = device_path(words[1]) + '/service000c/char000d'
            if not self.prop(char, CHAR, 'Notifying'):
                return 'sem-inscricao'
            value = dbus.Array(bytes.fromhex(words[2]), signature='y', variant_level=1)
            self.mock_of(char).UpdateProperties(CHAR, {'Value': value})
        elif c == 'drop':
            path = device_path(words[1])
            dev = self.mock_of(path)
            dev.UpdateProperties(SIM, {'InRange': dbus.Boolean(False, variant_level=1)})
            if self.prop(path, DEVICE, 'Connected'):
                self.mock_of(path + '/service000c/char000d').UpdateProperties(
                    CHAR, {'Notifying': dbus.Boolean(False, variant_level=1)})
                dev.UpdateProperties(DEVICE, {
                    'ServicesResolved': dbus.Boolean(False, variant_level=1),
                    'Connected': dbus.Boolean(False, variant_level=1)})
        elif c == 'back':
            self.mock_of(device_path(words[1])).UpdateProperties(
                SIM, {'InRange': dbus.Boolean(True, variant_level=1)})
        elif c == 'state':
            path = device_path(words[1])
            n = int(self.prop(path + '/service000c/char000d', CHAR, 'Notifying'))
            return (f"connected={int(self.prop(path, DEVICE, 'Connected'))} notifying={n} "
                    f"connects={int(self.prop(path, SIM, 'Connects'))}")
        else:
            return 'erro comando desconhecido'
        return 'ok'

    def close(self):
        for p in (self.mock, self.daemon):
            p.terminate()
            try:
                p.wait(5)
            except subprocess.TimeoutExpired:
                p.kill()
                p.wait(5)
        self.log.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


def main():
    sim = Simulada()
    print('bus', sim.address, flush=True)
    try:
        for line in sys.stdin:
            words = line.split()
            if not words:
                continue
            if words[0] == 'quit':
                break
            try:
                answer = sim.command(words)
            except Exception as e:  # pylint: disable=broad-except
                answer = 'erro ' + str(e).replace('\n', ' ')
            print(answer, flush=True)
    finally:
        sim.close()


if __name__ == '__main__':
    main()
