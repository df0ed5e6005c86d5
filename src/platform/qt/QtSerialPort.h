#pragma once

#include <QSerialPort>
#include <memory>

#include "platform/PortDirectory.h"
#include "platform/SerialPort.h"
#include "platform/qt/QtSupport.h"

namespace kolt {

// A serial control on QSerialPort. Port n is opened through the port
// directory its factory has at the time of the open, so a directory chosen
// after the control was made (the command line, the settings) is the one
// used. An advisory lock on the open device tells a second program (or a
// second control of this one) that the port is in use, which the terminal
// layer alone does not do for root.
class QtSerialPort : public SerialPort {
  public:
    explicit QtSerialPort(std::shared_ptr<const PortDirectory> directory);
    ~QtSerialPort() override;

    void setPortNumber(int number) override { number_ = number; }
    std::string deviceName() const override;
    DeviceIdentity deviceIdentity() const override {
        return readDeviceIdentity(directory_->devicePath(number_));
    }
    int portNumber() const override { return number_; }
    std::optional<SerialError> setSettings(std::string_view settings) override;
    std::string settings() const override { return settingsText_; }
    std::optional<SerialError> open() override;
    void close() override;
    bool isOpen() const override { return port_->isOpen(); }
    std::optional<SerialError> write(std::string_view bytes) override;
    std::size_t outputPending() const override;
    std::string readAll() override;
    void setRts(bool on) override;
    void setDtr(bool on) override;
    void setEventHandler(std::function<void(int)> handler) override {
        handler_ = std::move(handler);
    }

  private:
    void applySettings();
    void onError(QSerialPort::SerialPortError error);
    void raise(int code);

    std::shared_ptr<const PortDirectory> directory_;
    QtOwned<QSerialPort> port_{new QSerialPort};
    int number_ = 1;
    std::string settingsText_ = "9600,n,8,1";
    LineSettings settings_;
    bool rts_ = false;
    bool dtr_ = false;
    std::function<void(int)> handler_;
};

class QtSerialPortFactory : public SerialPortFactory {
  public:
    explicit QtSerialPortFactory(PortDirectory directory)
        : directory_(std::make_shared<PortDirectory>(std::move(directory))) {}
    std::unique_ptr<SerialPort> createSerialPort() override {
        return std::make_unique<QtSerialPort>(directory_);
    }
    // The ports made before take it too.
    void setPortDirectory(const PortDirectory& directory) override { *directory_ = directory; }

  private:
    std::shared_ptr<PortDirectory> directory_;
};

}  // namespace kolt
